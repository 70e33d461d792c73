#pragma once

#include "AsyncUrl.h"
#include "LoadProblems.h"
#include "PresetComboBox.h"
#include "QBRDialog.h"

#include "BetterSlider.h"
#include "LookAndFeelContextMenu.h"
#include "LookAndFeelOverlay.h"
#include "LookAndFeelToolbar.h"
#include "LookAndFeelToolbarAB.h"
#include "LookAndFeelToolbarBA.h"
#include "LookAndFeelToolbarSymbol.h"
#include "QuillonBraeLabsProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <set>

class DynamicHelpOverlay;
class InfoBanner;

/**
    The framework's editor base: the black frame with its toolbar (undo, redo,
    preset box with previous and next, the A/B toggle and copy, help and
    settings), the tooltip window, the start-up curtain, the look-and-feels of
    the toolbar and of popup menus, the interface scale and the editor's own
    tick thread.

    Every live editor is entered in a process-wide registry, so that a tick
    message still queued for a deleted editor does nothing. A derived editor
    sets its base size, calls setScale (scale) in its constructor (this class
    neither sizes itself nor applies the stored scale), and overrides
    timerCallback calling this one first.

    Message thread only, apart from the tick thread, which only posts messages.
    An editor must not be destroyed from inside its own timerCallback.
*/
class QuillonBraeLabsEditor : public juce::AudioProcessorEditor,
                              public juce::Slider::Listener,
                              public juce::Button::Listener,
                              public juce::TextEditor::Listener,
                              public juce::ComboBox::Listener,
                              public juce::ChangeListener,
                              public juce::KeyListener,
                              public juce::ActionListener,
                              public QBRDialog::Listener,
                              public AsyncUrl::Listener
{
public:
    //==============================================================================
    /** Black cover over the whole editor during the first ticks. */
    class Curtain : public juce::Component
    {
    public:
        Curtain() { setPaintingIsUnclipped (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
        void resized() override {}
    };

    /** A tooltip window that shows tips only while they make sense: tips on,
        the process in front, no mouse button down, and the component a tooltip
        client not blocked by a modal component. */
    class CustomToolTipWindow : public juce::TooltipWindow
    {
    public:
        CustomToolTipWindow() : juce::TooltipWindow (nullptr, 700) {}
        juce::String getTipFor (juce::Component& c) override;

        bool tipsEnabled = true;
    };

    /** A control paired with the parameter it edits, for the host's questions. */
    struct ComponentToParam
    {
        juce::Component* component = nullptr;
        int index = -1;
    };

    /** Extra control-to-parameter pairs answered to the host. */
    class ComponentToParamList : public juce::Array<ComponentToParam>
    {
    public:
        void add (juce::Component* component, int index) { juce::Array<ComponentToParam>::add ({component, index}); }
        /** The index of the first showing entry for the component, else -1. */
        int getParameter (juce::Component* component) const;
        /** The component of the first showing entry with that index, else null. */
        juce::Component* getComponent (int index) const;
    };

    //==============================================================================
    /** The editor's tick thread: waits one period, posts a tick message and
        waits (at most about 500 ms) for it to run, so ticks never pile up. */
    class TimerThread : public juce::Thread
    {
    public:
        TimerThread() : juce::Thread ("") {}
        void run() override;

        QuillonBraeLabsEditor* owner = nullptr;
        int periodMs = 0;

        /** Millisecond counter at which any editor's tick last finished. */
        static std::atomic<juce::uint32> last_release_ms;
    };

    /** One tick, run on the message thread; signals `done` whether or not it
        ticked. It ticks only the editor it was made for: a later editor that
        happens to live at the same address has another serial number. */
    class TimerThreadMessage : public juce::MessageManager::MessageBase
    {
    public:
        explicit TimerThreadMessage (QuillonBraeLabsEditor* editor) : owner (editor), ownerSerial (editor->serial) {}
        void messageCallback() override;

        QuillonBraeLabsEditor* owner;
        juce::uint64 ownerSerial;
        juce::WaitableEvent done;
    };

    //==============================================================================
    explicit QuillonBraeLabsEditor (QuillonBraeLabsAudioProcessor* processor);
    ~QuillonBraeLabsEditor() override;

    static bool valid (QuillonBraeLabsEditor* e);
    static bool reference (QuillonBraeLabsEditor* e);
    /** reference for the editor with that serial number only. */
    static bool reference (QuillonBraeLabsEditor* e, juce::uint64 expectedSerial);
    static void dereference (QuillonBraeLabsEditor* e);

    //==============================================================================
    virtual void timerCallback();

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** Whether a point of the editor takes the mouse: always, as for any
        component. JUCE asks this of an editor while it routes a mouse event
        of the editor's own window (or one the editor had before), before it
        asks whether another of the module's windows lies in front of that
        point. All the editors a host embeds lie at one screen position to
        JUCE, so in a host the editor first puts its window at the front of
        JUCE's order, as a press in it would (PointerWindowOrder): else the
        editor clicked last takes the mouse of the others. */
    bool hitTest (int x, int y) override;

    /** In a host the component that the VST3 client puts around the editor
        leaves JUCE's hit tests to the editor (hitTest). */
    void parentHierarchyChanged() override;

    /** A mouse button held down on the editor while its window is not on the
        screen is let go of, as a release away from the window would
        (MouseRelease): the host hid the window it embeds the editor in while
        the user held a control, and the button-up will never reach JUCE.
        Every tick runs this first. Asks the X server only while a button is
        held on the editor. */
    void releaseMouseOfHiddenWindow();

    /** Opens the global context menu at the mouse; a derived editor's items
        in `menu` come first. */
    virtual void showGlobalContextMenu (const juce::MouseEvent& e, const juce::PopupMenu& menu);
    void showGlobalContextMenu (const juce::PopupMenu& menu);
    /** Puts the share code of the live state on the clipboard. */
    virtual void copy();
    /** Reads the clipboard and hands its text to paste (text). */
    virtual void paste();
    /** Applies a share code as one undo step; anything else changes nothing. */
    virtual void paste (const juce::String& text);
    /** A menu choice; a derived editor handles its own ids and passes the rest on. */
    virtual void handleContextMenuClick (int id, juce::Component* source);
    /** The menus' callback: holds only a weak reference to the editor. */
    static void contextMenuClicked (int id, juce::Component* target);

    /** Shows the overlay in a dialog window that follows the editor, replacing
        any open dialog; the editor takes ownership. */
    void createDialog (WindowOverlay* overlay, bool resizable, juce::String windowState, bool modal);
    /** The open dialog's window close button: the dialog goes. */
    void qbrDialogClosed (QBRDialog* dialog) override;

    /** The global context menu: a derived editor's items first, then the
        scale entries, the instance name, the state commands and the screenshot. */
    juce::PopupMenu buildGlobalContextMenu (const juce::PopupMenu& menu);
    /** The share code of the live state: one line, one element named after
        the product without blanks, no XML declaration. */
    juce::String getShareCode() const;

    virtual void setScale (float s);
    virtual void prepareGFXForScale();
    virtual void forceScale() { setScale (scale); }
    virtual void updateControlsState() {}
    virtual void updateSliderMode (int mode, int sensitivity, int incrementMode);
    virtual void disableSliderTextEditing();
    virtual void createHelpContent (DynamicHelpOverlay* overlay);
    virtual bool switchToInstanceSupported() const { return false; }
    virtual void onInstanceSwitch() {}
    virtual void resetTimer (unsigned rate);

    void switchToInstance (QuillonBraeLabsAudioProcessor* instance);

    /** Shows a notice across the toolbar. While a trouble report is shown
        the notice waits for it to be closed (the newest notice waiting). */
    void showBanner (juce::Colour colour, const juce::String& text, const juce::String& action, bool closeable,
                     int timeoutMs);
    /** Removes and deletes the shown banner, if any. */
    void removeBanner();
    /** Shows a trouble report in the banner, where it stays until the user
        closes it: a notice shown meanwhile, and any further trouble, wait
        behind it. */
    void showTrouble (const juce::String& text);
    /** True while the banner shows a trouble report. */
    bool isTroubleShown() const noexcept { return banner != nullptr && bannerIsTrouble; }

    /** True while the user can see this editor (EditorSight): only then does
        its tick take a notice to show. Notices are the process's or the
        processor's, not this editor's: one taken by an editor the host built
        and let go of unshown, or keeps hidden, would never reach the user;
        left untaken, the next editor that is seen tells it. */
    bool isSeenByUser() const;

    /** The banner text for a write that failed: what was not done, and why,
        naming the file ("Preset not created: the folder of Solvrin.conf is
        read-only."); for a file left as it is because it cannot be used,
        also where it is and how the plug-in can start a new one. A write
        the file holds whose folder's sync failed is told as done, and why a
        power cut may undo it ("Preset created in Solvrin.conf, but the disk
        reported an error: a power cut may undo it."). */
    static juce::String describeFailedWrite (const WriteReport::Failure& failure);
    /** The banner text for a configuration file that cannot be used, from
        what its reader found ("global.conf is not valid XML"): where it is
        and how the plug-in can start a new one; or, for one set aside, the
        name it was kept under, its folder, and that a new one was started;
        or, for a read the disk failed, that it will be read again. */
    static juce::String describeUnreadableFile (const LoadProblems::Problem& problem);
    /** The banner text for a configuration file written without a lock,
        because its file system keeps none (ConfigFileLock::takeUnlockedNotice):
        what that means to the user, in plain words. */
    static juce::String describeUnlockedWrites (const juce::File& file);
    /** Colour of the banners that tell of a configuration file trouble. */
    static juce::Colour storeTroubleColour() { return juce::Colour (0xffd04a1c); }
    /** Shows the framework help overlay over the whole editor (the editor owns it). */
    void addDynamicHelpOverlay (DynamicHelpOverlay* overlay);
    void removeAndDeleteHelpOverlay();
    //==============================================================================
    // The update check: asks the update service for the newest version on
    // `asyncUrl`, stores the answer in the product configuration (section
    // "last_update_check": "version" and "time") and compares it with the
    // running version. Defined in QuillonBraeLabsEditorUpdate.cpp.

    /** Starts a lookup unless one answered within the last 24 hours; `force`
        skips that test. A lookup skipped for that reason takes the stored
        answer instead (refreshLocalProductUpdateInfo). A lookup already
        running is left alone. */
    void checkProductUpdateExists (bool force);
    /** Recomputes updateAvailable and latestVersion from the stored reply. */
    void refreshLocalProductUpdateInfo();
    void asyncUrlResult (AsyncUrl*, const juce::String& text) override;
    void asyncUrlFault (AsyncUrl*, const juce::String& status) override;

    /** How this editor's latest lookup ended. */
    enum class UpdateLookup
    {
        idle,      ///< none started by this editor
        searching, ///< running
        stored,    ///< the service named a version; it is stored with the time
        notUsable, ///< the service answered without a version ("Unknown...", empty, malformed); nothing stored
        failed     ///< no usable reply; getUpdateLookupFault() says why
    };

    /** Hears the end of every lookup of an editor, with the outcome already
        stored, on the fetch thread holding the message-manager lock (so it may
        touch components, but must not wait for the message thread). */
    class UpdateLookupListener
    {
    public:
        virtual ~UpdateLookupListener() = default;
        virtual void updateLookupFinished (QuillonBraeLabsEditor& editor, UpdateLookup outcome) = 0;
    };

    void addUpdateLookupListener (UpdateLookupListener* l) { updateLookupListeners.addIfNotAlreadyThere (l); }
    void removeUpdateLookupListener (UpdateLookupListener* l) { updateLookupListeners.removeFirstMatchingValue (l); }

    UpdateLookup getUpdateLookupState() const { return updateLookup; }
    /** After a failed lookup why it failed: "http error status: N" (N = 0 when
        no HTTP reply arrived), "the reply was too long", "the reply was cut
        short" or "the update service did not answer in time"; else empty. The
        settings views put "Can't check update, " before it. */
    juce::String getUpdateLookupFault() const { return lastUpdateFault; }
    /** The stored newest version when it is a dotted version, else empty. */
    juce::String getStoredLatestVersion() const;
    /** Time of the last stored answer in ms since 1970; 0 when there is none. */
    juce::int64 getLastUpdateCheckTime() const;
    /** Time the update notice was last shown in ms since 1970; 0 when never. */
    juce::int64 getLastUpdateNoticeTime() const;
    /** Whether a stored time (ms since 1970) lies within the 24 hours up to
        now; 0 (none) and a time after now do not. */
    static bool isWithinADayBefore (juce::int64 stamp, juce::int64 now) noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void setScaleFactor (float f) override;
    int getControlParameterIndex (juce::Component& c) override;
    juce::Component* getParameterIndexControl (int index);

    /** The toolbar's rounding: floor (v * scale + 0.5). */
    int scaled (float v) const { return (int) std::floor (v * scale + 0.5f); }

    QuillonBraeLabsAudioProcessor& getProcessor() const noexcept { return *qbrProcessor; }

    //==============================================================================
    static std::set<QuillonBraeLabsEditor*> m_valid_editors;
    static juce::CriticalSection m_valid_editors_lock;

    LookAndFeelToolbar toolbarLookAndFeel;
    LookAndFeelToolbarAB stateALookAndFeel;
    LookAndFeelToolbarBA stateBLookAndFeel;
    LookAndFeelToolbarSymbol toolbarSymbolLookAndFeel;
    /** The process default look-and-feel while any editor is open: installed
        by the first editor's holder and removed with the last, so closing one
        of two editors leaves the other in its own style. */
    struct SharedDefaultLookAndFeel
    {
        SharedDefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
        ~SharedDefaultLookAndFeel()
        {
            if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
                juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }
        LookAndFeelOverlay lookAndFeel;
    };
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> sharedDefaultLookAndFeel;
    LookAndFeelOverlay& defaultLookAndFeel { sharedDefaultLookAndFeel->lookAndFeel };
    LookAndFeelContextMenu contextMenuLookAndFeel;
    juce::String latestVersion;
    bool updateAvailable = false;
    /** Update lookups this editor has finished: with a version stored, with a
        reply that was not usable, with a fault, or at once for want of a
        service address. Only a count: the settings views hear of each end
        through UpdateLookupListener. */
    int updateLookupsFinished = 0;
    /** The last finished lookup's fault (getUpdateLookupFault); empty after a reply. */
    juce::String lastUpdateFault;
    TimerThread timerThread;
    AsyncUrl asyncUrl;
    int baseWidth = 400, baseHeight = 300;
    int toolbarHeight = 28;
    float scale = 1.0f;
    /** Set while the tick applies the scale the store holds: not stored back. */
    bool applyingStoredScale = false;
    float dialogScaleFactor = 1.0f;
    juce::Array<BetterSlider*> sliders;
    bool sliderSettingsChanged = true;
    bool scaleMenuShown = true;
    CustomToolTipWindow tooltipWindow;
    Curtain curtain;
    juce::ToggleButton undoButton, redoButton;
    juce::ToggleButton copyAToBButton, copyBToAButton;
    juce::ToggleButton helpButton, settingsButton;
    juce::ToggleButton stateAButton, stateBButton;
    juce::ToggleButton prevPresetButton, nextPresetButton;
    PresetComboBox presetBox;
    ComponentToParamList componentParams;
    DynamicHelpOverlay* helpOverlay = nullptr;
    QBRDialog* currentDialog = nullptr;
    WindowOverlay* currentDialogOverlay = nullptr;
    InfoBanner* banner = nullptr;
    UberParamManager* uberParamManager = nullptr;
    int tickCount = 0;
    int updateBannerPhase = 0;
    int fps = 25;
    std::atomic<int> ticksInFlight { 0 };

    /** The product version this framework copy belongs to. */
    static constexpr const char* PRODUCT_VERSION = "1.4.0";

    /** Unique per editor of the process (addresses are reused, serials not). */
    const juce::uint64 serial;

protected:
    /** Rebuilds the preset box's items from the parameter front, as a view
        of its presets lists them (taken now, when none is given). */
    void fillPresetBox();
    void fillPresetBox (const UberParamManager::PresetView& presets);

    /** The box shows the name the live state goes by: the current preset
        ticked when it is listed under that name, the name alone (an unsaved
        state) when it is not. */
    void showCurrentPreset (const UberParamManager::PresetView& presets);

    /** A preset write prepared at the user's click, handed to the file
        write queue: the file's work there, then its outcome into the model
        and the host told of what it changed, while the instance is there.
        One the click refused is finished at once: its trouble is told by
        the next tick. A live state the click moved (a revert, a deletion)
        is told to the host at once. */
    void writePresetLater (UberParamManager::PresetWrite write);

    /** Before the preset box opens: the user presets as the file holds them
        now (another instance may have stored or deleted some), the box's
        items filled anew and the host told of its changed programs when
        they changed. */
    void refreshStoredPresets();

    /** Tells, in the banner, of a configuration file that cannot be read
        (once per process and file state) or that was set aside (once), and
        of every write of this instance's files that failed and that no
        editor has shown yet, one at a time, each staying until it is closed;
        then of a notice that waited behind them. Only while the editor is
        seen (isSeenByUser): until then each stays untold. */
    void reportStoreTrouble();

    /** The first trouble report has been looked for. */
    bool storeTroubleWatched = false;

    /** A time stored under "last_update_check" as a 64-bit number of at least 0. */
    juce::int64 readStoredTime (const char* key) const;

    /** Records the outcome of a lookup (also in updateLookupsFinished and
        lastUpdateFault) and tells the update lookup listeners. */
    void finishUpdateLookup (UpdateLookup outcome, const juce::String& fault);

    UpdateLookup updateLookup = UpdateLookup::idle;
    juce::Array<UpdateLookupListener*> updateLookupListeners;

private:
    /** Stops the tick thread and starts it again at the rate (limited to 5 .. 100). */
    void startTimerThread (unsigned rate);

    QuillonBraeLabsAudioProcessor* qbrProcessor;

    /** The banner's parts, kept for a notice that waits behind a trouble report. */
    struct Notice
    {
        juce::Colour colour;
        juce::String text, action;
        bool closeable = true;
        int timeoutMs = 0;
    };

    /** showBanner without waiting for a trouble report. */
    void placeBanner (const Notice& notice);

    bool bannerIsTrouble = false;
    /** The notice shown now (when it is not trouble), and the one waiting behind a trouble report. */
    Notice shownNotice;
    std::optional<Notice> waitingNotice;
    /** Trouble reports of the editor's own (a screenshot not saved) waiting behind the one shown. */
    juce::StringArray waitingTrouble;
    /** The stored failure the shown trouble report tells of, if it is one. */
    std::optional<WriteReport::Failure> shownFailure;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonBraeLabsEditor)
};
