/*
 * Lets tests run code that asks through message boxes without a user: each request is stored, then
 * answered through its callback before the handler returns. A test queues answers first, triggers
 * the code, then inspects the boxes. A separate helper saves component snapshots.
 */
#pragma once

#include "OverlayMessageBoxes.h"

#include <functional>
#include <vector>
#include "support/ScreenFile.h"

/** Records the message boxes the framework shows (settings and help
    overlays, the URL image), and answers questions with `answers` in turn
    (then with `defaultAnswer`). */
class RecordedMessageBoxes
{
public:
    struct Box
    {
        juce::MessageBoxIconType icon;
        juce::String title, message;
        juce::StringArray buttons;
        /* Not owned; don't dereference it once the component may be gone. */
        juce::Component* associated;
        bool onMessageThread;
    };

    RecordedMessageBoxes()
        : scope ([this] (const juce::MessageBoxOptions& o, OverlayMessageBoxes::Callback callback)
                 {
                     Box box { o.getIconType(), o.getTitle(), o.getMessage(), {}, o.getAssociatedComponent(),
                               juce::MessageManager::getInstance()->isThisTheMessageThread() };
                     for (int i = 0; i < o.getNumButtons(); ++i)
                         box.buttons.add (o.getButtonText (i));
                     boxes.push_back (box);

                     /* With answers {2, 0}, three boxes get 2, 0 and then 1, the default. The
                        answer is removed before the callback runs, so a box opened from inside it
                        takes the next one. */
                     const int answer = answers.empty() ? defaultAnswer : answers.front();
                     if (!answers.empty())
                         answers.erase (answers.begin());
                     if (callback)
                         callback (answer);
                 })
    {
    }

    juce::StringArray titles() const
    {
        juce::StringArray t;
        for (auto& b : boxes)
            t.add (b.title);
        return t;
    }

    std::vector<Box> boxes;
    std::vector<int> answers;
    int defaultAnswer = 1;

private:
    /* Declared last, so the lists its lambda uses through `this` are built before it and destroyed
       after it. */
    OverlayMessageBoxes::ScopedReplacement scope;
};

/** Writes a component's snapshot as PNG into the test's screen folder. */
inline void writeScreen (juce::Component& c, const juce::String& name)
{
    const juce::File folder (SOLVRIN_FRAMEWORK_SCREEN_DIR);
    folder.createDirectory();
    const auto image = c.createComponentSnapshot (c.getLocalBounds());
    const auto file = screenFile (folder, name);
    /* FileOutputStream appends to an existing file, which would leave the old picture in front. */
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
