/*
 * Keeps the undo history in a ring of entries with three slot indices: start at the oldest,
 * position between undo and redo entries, end after the newest. A push writes at position, drops
 * the redo entries and, when the ring is full, the oldest entry too. To undo or redo, the caller
 * peeks at an entry, takes its inverse, applies the entry and hands the inverse to applyUndo or
 * applyRedo, which store it in the same slot and move position by one. The history can be saved to
 * XML and read back, leaving out entries that fail the checks.
 */
#include "UndoInfo.h"

#include "ExternalXml.h"
#include "XmlNumbers.h"

#include <cmath>

namespace
{
// Highest band number a band-coded parameter index can carry.
constexpr int maxBand = 99;

// Attribute of "undo" saying that the position is at the oldest entry: with
// nothing to undo no entry carries "active", and without this mark a reader
// would take every entry as undoable.
constexpr const char* noneActiveAttribute = "none_active";

// Indices from 10000 to 19999 pass only with bands on, so 10250 is refused without them, while 5
// out of 8 parameters passes either way.
bool validParameterIndex (int index, int numParams, bool bands) noexcept
{
    return (index >= 0 && index < numParams) || (bands && index >= 10000 && index <= 19999);
}

/** Reads the string texts of an entry; false when one of them is named like a
    parameter, which would change that parameter at the next save and load. */
bool readStrings (const juce::XmlElement& ui, UndoInfo::StringMap& out, const std::set<juce::String>& reserved)
{
    if (const auto* sp = ExternalXml::findChild (ui, "sp"))
    {
        for (int i = 0; i < sp->getNumAttributes(); ++i)
        {
            if (reserved.count (sp->getAttributeName (i)) != 0)
                return false;

            out[sp->getAttributeName (i)] = sp->getAttributeValue (i);
        }
    }

    return true;
}

void writeStrings (juce::XmlElement& ui, const UndoInfo::StringMap& strings)
{
    auto* sp = ui.createNewChildElement ("sp");

    for (const auto& [name, text] : strings)
        sp->setAttribute (name, text);
}
} // namespace

std::atomic<UndoInfo::Clock> UndoInfo::clock{&UndoInfo::defaultClock};

juce::uint32 UndoInfo::defaultClock()
{
    return juce::Time::getMillisecondCounter();
}

void UndoInfo::setClock (Clock newClock) noexcept
{
    // Null puts the default clock back, so now() can call the pointer without a test.
    clock.store (newClock != nullptr ? newClock : &defaultClock);
}

juce::uint32 UndoInfo::now() noexcept
{
    return clock.load()();
}

//==============================================================================
UndoInfo::UndoEntry::UndoEntry() : timestamp (UndoInfo::now()) {}

UndoInfo::UndoEntry::~UndoEntry() = default;

void UndoInfo::UndoEntry::reset()
{
    param_index = 0;
    param_value = 0.0f;
    values.clear();
    preset_index = 0;
    is_b = false;
    ab_linked = false;
    param_values.clear();
    string_values.clear();
    op = opEmpty;
    timestamp = UndoInfo::now();
}

// Folds a later parameter change into this entry, so that one undo takes back both. An entry of a
// kind not handled here is left as it is.
void UndoInfo::UndoEntry::glueParameterChange (int index, float value)
{
    if (op == opChangeParameter)
    {
        // The value from before the first change is already held, and undo has to return to that
        // one.
        if (param_index == index)
            return;

        // A second parameter turns the entry into a list, and the first pair moves into it before
        // the new one is added below: (3, 0.2) followed by index 5 at 0.7 gives {3: 0.2, 5: 0.7}.
        op = opChangeParameters;
        param_values[param_index] = param_value;
        param_index = 0;
        param_value = 0.0f;
    }

    if (op == opChangeParameters)
    {
        param_values.emplace (index, value); // an index already there keeps its earlier value
        return;
    }

    // For a band the latest value wins, unlike above: undo removes the band, and these values are
    // needed to bring it back as it last was.
    if (op == opRemoveDynamicBand)
        param_values[index] = value;
}

//==============================================================================
UndoInfo::UndoInfo (int numParams, int sizeToUse)
    : size (juce::jmax (2, sizeToUse)), num_params (juce::jmax (0, numParams))
{
    // One slot stays free so that start equal to end can only mean empty. The ring therefore holds
    // size - 1 entries, and 2 is the smallest size that can hold one.
    entries.resize ((size_t)size);
}

UndoInfo::~UndoInfo() = default;

void UndoInfo::pushUndoEntry (const UndoEntry& entry)
{
    const int pos = position.load();
    auto& slot = entries[(size_t)pos];
    slot.reset();
    slot = entry;

    const int after = next (pos);
    end.store (after);
    position.store (after);

    // With size 4 and an empty ring starting at 0, the fourth push fills slot 3 and wraps position
    // to 0. That meets start, which moves to 1 and leaves the entries in slots 1 to 3.
    if (after == start.load())
        start.store (next (after));
}

// index and value describe the parameter before the change, as undo writes them back unaltered.
void UndoInfo::pushChangeParameter (int index, float value)
{
    UndoEntry e;
    e.op = opChangeParameter;
    e.param_index = index;
    e.param_value = value;
    pushUndoEntry (e);
}

void UndoInfo::pushChangePreset (int preset)
{
    UndoEntry e;
    e.op = opChangePreset;
    e.preset_index = preset;
    pushUndoEntry (e);
}

void UndoInfo::pushResetPreset (const juce::String& name, const double* values, const StringMap& strings)
{
    UndoEntry e;
    e.op = opResetPreset;
    e.name = name;
    e.values.assign (values, values + num_params);
    e.string_values = strings;
    pushUndoEntry (e);
}

void UndoInfo::pushSetAB (bool isB)
{
    UndoEntry e;
    e.op = opSetAB;
    e.is_b = isB;
    pushUndoEntry (e);
}

void UndoInfo::pushCopyAB (const double* values, const StringMap& strings, bool linked)
{
    UndoEntry e;
    e.op = opCopyAB;
    e.ab_linked = linked;

    // A linked entry needs only the flag to be undone, so values is not read then. Otherwise it
    // must point to num_params values of side B, the one overwritten; pushCopyBA stores side A in
    // the same way.
    if (!linked)
    {
        e.values.assign (values, values + num_params);
        e.string_values = strings;
    }

    pushUndoEntry (e);
}

void UndoInfo::pushCopyBA (const double* values, const StringMap& strings, bool linked)
{
    UndoEntry e;
    e.op = opCopyBA;
    e.ab_linked = linked;

    if (!linked)
    {
        e.values.assign (values, values + num_params);
        e.string_values = strings;
    }

    pushUndoEntry (e);
}

void UndoInfo::pushRenamePreset (const juce::String& name)
{
    UndoEntry e;
    e.op = opRenamePreset;
    e.name = name;
    pushUndoEntry (e);
}

void UndoInfo::pushChangeStringParameters (const StringMap& strings)
{
    UndoEntry e;
    e.op = opChangeStringParameters;
    e.string_values = strings;
    pushUndoEntry (e);
}

void UndoInfo::pushChangeStringParameter (juce::String name, juce::String text)
{
    pushChangeStringParameters ({{name, text}});
}

// Takes back the latest push, after which end and position are equal. The slot keeps its contents
// until it is written again, and an oldest entry that the push displaced does not return.
void UndoInfo::popUndoEntry()
{
    if (end.load() == start.load())
        return;

    const int before = prev (end.load());
    end.store (before);
    position.store (before);
}

// Callers test canUndo() first: with nothing to undo, the slot before position holds no undo
// entry.
UndoInfo::UndoEntry& UndoInfo::newestUndoEntry() noexcept
{
    return entries[(size_t)prev (position.load())];
}

bool UndoInfo::touchUndoEntry()
{
    if (!canUndo())
        return false;

    newestUndoEntry().timestamp = now();
    return true;
}

bool UndoInfo::glueChangeParameter (int index, float value)
{
    if (!canUndo())
        return false;

    auto& e = newestUndoEntry();
    e.glueParameterChange (index, value);
    // The time is renewed even when the value was not taken, as with a parameter already held, so
    // a continuing change keeps the entry recent.
    e.timestamp = now();
    return true;
}

bool UndoInfo::glueChangeStringParameters (const StringMap& previous)
{
    if (!canUndo())
        return false;

    auto& e = newestUndoEntry();

    for (const auto& [name, text] : previous)
        e.string_values[name] = text;

    e.timestamp = now();
    return true;
}

// position can lie below start once the ring has wrapped: size 8, start 6 and position 2 give 2 -
// 6 + 8 = 4 entries.
int UndoInfo::getUndoItemsCount() const noexcept
{
    const int p = position.load(), s = start.load();
    return p - s + (s > p ? size : 0);
}

int UndoInfo::getRedoItemsCount() const noexcept
{
    const int p = position.load(), e = end.load();
    return e - p + (p > e ? size : 0);
}

// Counts backwards from the newest entry. An index out of range is taken as 0, so a caller that
// must notice this checks the count first.
UndoInfo::UndoEntry UndoInfo::getUndoItem (int i) const
{
    if (i < 0 || i >= getUndoItemsCount())
        i = 0;

    // Adding 2 * size keeps the sum positive before the modulo: size 8, position 1 and i 2 give 14
    // % 8, slot 6.
    return entries[(size_t)((position.load() - 1 - i + 2 * size) % size)];
}

UndoInfo::UndoEntry UndoInfo::getRedoItem (int i) const
{
    if (i < 0 || i >= getRedoItemsCount())
        i = 0;

    return entries[(size_t)((position.load() + i) % size)];
}

bool UndoInfo::peekUndoEntry (UndoEntry& out) const
{
    if (!canUndo())
        return false;

    out = entries[(size_t)prev (position.load())];
    return true;
}

bool UndoInfo::peekRedoEntry (UndoEntry& out) const
{
    if (!canRedo())
        return false;

    out = entries[(size_t)position.load()];
    return true;
}

// Replaces the entry at the step being undone by its inverse and steps back over it. end stays, so
// the slot now counts as redoable. Calling this without applying the peeked entry would put
// history and state out of step.
bool UndoInfo::applyUndo (const UndoEntry& e)
{
    if (!canUndo())
        return false;

    const int before = prev (position.load());
    entries[(size_t)before] = e;
    position.store (before);
    return true;
}

bool UndoInfo::applyRedo (const UndoEntry& e)
{
    if (!canRedo())
        return false;

    const int pos = position.load();
    entries[(size_t)pos] = e;
    position.store (next (pos));
    return true;
}

//==============================================================================
int UndoInfo::erradicatePresetFromHistory (int preset)
{
    return erradicatePresetFromHistory (preset, preset);
}

// Removes the selections of a preset and the parameter, reset and rename steps made in it, drops
// the redo entries and rebuilds the ring from slot 0. Returns the most recently left preset other
// than the removed one, or 0 if the history names none.
int UndoInfo::erradicatePresetFromHistory (int preset, int current)
{
    end.store (position.load());

    const int count = getUndoItemsCount();
    const int s = start.load();
    auto at = [this, s] (int k) -> UndoEntry& { return entries[(size_t)((s + k) % size)]; };

    // Walking back, `tracked` is the preset that was current after entry k.
    int tracked = current;
    int fallback = -1;

    // Example: preset 2 is removed while current, and the history is a selection holding 1
    // followed by a parameter change. The change is emptied, then the selection sets tracked and
    // fallback to 1. That selection is dropped at the end as well, and 1 is returned.
    for (int k = count - 1; k >= 0; --k)
    {
        auto& e = at (k);

        if (e.op == opChangePreset)
        {
            tracked = e.preset_index;

            if (tracked == preset)
                e.op = opEmpty;
            else if (fallback < 0)
                fallback = tracked;
        }
        else if (e.op == opChangeParameter || e.op == opResetPreset || e.op == opRenamePreset ||
                 e.op == opChangeParameters)
        {
            if (tracked == preset)
                e.op = opEmpty;
        }
    }

    // A selection that undoes to the preset current at that point changes nothing.
    int tracked2 = current;

    // Going from 1 to 2 and back to 1 leaves selections holding 1 and 2. With 2 removed, the one
    // holding 1 would select what is already current, so it is emptied.
    for (int k = count - 1; k >= 0; --k)
    {
        auto& e = at (k);

        if (e.op != opChangePreset)
            continue;

        if (e.preset_index == tracked2)
            e.op = opEmpty;
        else
            tracked2 = e.preset_index;
    }

    // The survivors are copied out first, because at() reads the same slots that are cleared and
    // refilled below.
    std::vector<UndoEntry> kept;
    kept.reserve ((size_t)count);

    for (int k = 0; k < count; ++k)
        if (at (k).op != opEmpty)
            kept.push_back (at (k));

    // The deleted preset was current: the caller selects the fallback, so a
    // last step that would undo to it changes nothing.
    if (current == preset && !kept.empty() && kept.back().op == opChangePreset && kept.back().preset_index == fallback)
        kept.pop_back();

    for (auto& e : entries)
        e = UndoEntry();

    for (size_t k = 0; k < kept.size(); ++k)
        entries[k] = kept[k];

    start.store (0);
    end.store ((int)kept.size());
    position.store ((int)kept.size());

    return fallback >= 0 ? fallback : 0;
}

//==============================================================================
void UndoInfo::saveToXml (juce::XmlElement& state) const
{
    auto* undo = new juce::XmlElement ("undo");
    const int s = start.load(), e = end.load(), p = position.load();
    // The entry just before position gets the "active" mark, which tells a reader where undo and
    // redo part; -1 matches no slot.
    const int newest = (p != s) ? prev (p) : -1;

    for (int i = s; i != e; i = next (i))
    {
        const auto& entry = entries[(size_t)i];
        auto* ui = undo->createNewChildElement ("ui");
        // The number of the operation is part of the saved format, so renumbering the operations
        // would change the meaning of stored histories.
        ui->setAttribute ("op", entry.op);

        switch (entry.op)
        {
        case opChangeParameter:
            ui->setAttribute ("pi", entry.param_index);
            XmlNumbers::setDouble (*ui, "nv", (double)entry.param_value);
            break;

        case opChangePreset:
            ui->setAttribute ("pi", entry.preset_index);
            break;

        case opResetPreset:
        case opCopyAB:
        case opCopyBA:
        {
            const bool linked = entry.op != opResetPreset && entry.ab_linked;

            if (entry.op == opResetPreset)
                ui->setAttribute ("pn", entry.name);

            ui->setAttribute ("ab", linked ? "1" : "0");

            if (!linked)
            {
                // Missing values are padded with 0.0, since readEntry refuses an entry whose
                // number of values differs from num_params.
                for (int k = 0; k < num_params; ++k)
                    XmlNumbers::setDouble (*ui, "pvl" + juce::String (k),
                                           k < (int)entry.values.size() ? entry.values[(size_t)k] : 0.0);

                if (!entry.string_values.empty())
                    writeStrings (*ui, entry.string_values);
            }

            break;
        }

        case opSetAB:
            ui->setAttribute ("is_b", entry.is_b ? "1" : "0");
            break;

        case opRenamePreset:
            ui->setAttribute ("pn", entry.name);
            break;

        case opChangeStringParameters:
            writeStrings (*ui, entry.string_values);
            break;

        case opRemoveDynamicBand:
        case opRestoreDynamicBand:
        case opChangeParameters:
        {
            if (entry.op != opChangeParameters)
                ui->setAttribute ("pi", entry.preset_index);

            ui->setAttribute ("n", (int)entry.param_values.size());
            int k = 0;

            for (const auto& [index, value] : entry.param_values)
            {
                ui->setAttribute ("p" + juce::String (k), index);
                XmlNumbers::setDouble (*ui, "v" + juce::String (k), (double)value);
                ++k;
            }

            break;
        }

        default:
            break;
        }

        if (i == newest)
            ui->setAttribute ("active", "1");
    }

    if (p == s && e != s)
        undo->setAttribute (noneActiveAttribute, "1");

    state.addChildElement (undo);
}

// Returns false for an entry that must not enter the history; e may then be half filled. The
// checks matter because loadStateFromUndoEntry uses the parameter indices as they come.
bool UndoInfo::readEntry (const juce::XmlElement& ui, UndoEntry& e) const
{
    e.op = XmlNumbers::getInt (ui, "op", 0);

    auto readFloat = [&ui] (const juce::String& name, float& out)
    {
        double v = 0.0;

        if (ui.hasAttribute (name) && !XmlNumbers::getDouble (ui, name, v))
            return false; // present but not a finite number

        // Normalized values: anything beyond the ends is brought back to them.
        out = juce::jlimit (0.0f, 1.0f, (float)v);
        // 1e300 is finite as a double but not as a float, so the narrowed value is tested as well.
        return std::isfinite ((float)v);
    };

    switch (e.op)
    {
    case opChangeParameter:
        e.param_index = XmlNumbers::getInt (ui, "pi", 0);
        return validParameterIndex (e.param_index, num_params, bands_allowed) && readFloat ("nv", e.param_value);

    case opChangePreset:
        e.preset_index = XmlNumbers::getInt (ui, "pi", 0);
        // A negative num_presets switches this range check off.
        return num_presets < 0 || (e.preset_index >= 0 && e.preset_index < num_presets);

    case opResetPreset:
    case opCopyAB:
    case opCopyBA:
    {
        if (e.op == opResetPreset)
            e.name = ui.getStringAttribute ("pn");

        e.ab_linked = ui.getBoolAttribute ("ab", false);

        if (e.ab_linked)
            return e.op != opResetPreset || num_params == 0; // a reset without values cannot be applied

        // Exactly one finite value per parameter, no more, no fewer.
        int stored = 0;

        for (int i = 0; i < ui.getNumAttributes(); ++i)
            if (ui.getAttributeName (i).startsWith ("pvl"))
                ++stored;

        if (stored != num_params)
            return false;

        e.values.assign ((size_t)num_params, 0.0);

        for (int k = 0; k < num_params; ++k)
            if (!XmlNumbers::getDouble (ui, "pvl" + juce::String (k), e.values[(size_t)k]))
                return false;

        return readStrings (ui, e.string_values, reserved_names);
    }

    case opSetAB:
        e.is_b = ui.getBoolAttribute ("is_b", false);
        return true;

    case opRenamePreset:
        e.name = ui.getStringAttribute ("pn");
        return true;

    case opChangeStringParameters:
        return readStrings (ui, e.string_values, reserved_names);

    case opRemoveDynamicBand:
    case opRestoreDynamicBand:
    case opChangeParameters:
    {
        if (e.op != opChangeParameters)
        {
            e.preset_index = XmlNumbers::getInt (ui, "pi", 0);

            if (!bands_allowed || e.preset_index < 0 || e.preset_index > maxBand)
                return false;
        }

        const int n = XmlNumbers::getInt (ui, "n", 0);

        // Each pair takes two attributes: a larger count is a forgery.
        if (n < 0 || n > ui.getNumAttributes() / 2)
            return false;

        for (int k = 0; k < n; ++k)
        {
            const juce::String pName ("p" + juce::String (k)), vName ("v" + juce::String (k));

            if (!ui.hasAttribute (pName) || !ui.hasAttribute (vName))
                return false;

            const int index = XmlNumbers::getInt (ui, pName, -1);
            float value = 0.0f;

            if (!validParameterIndex (index, num_params, bands_allowed) || !readFloat (vName, value))
                return false;

            e.param_values[index] = value;
        }

        return true;
    }

    default:
        return true; // a code without a meaning does nothing when applied
    }
}

// Adds to the history already held instead of replacing it, and the first push drops the redo
// entries. Without an "undo" child the history stays as it is.
void UndoInfo::loadFromXml (const juce::XmlElement& state)
{
    const auto* undo = ExternalXml::findChild (state, "undo");

    if (undo == nullptr)
        return;

    const int firstSlot = position.load();
    int pushed = 0;
    int activePosition = -1;

    for (const auto* ui : undo->getChildIterator())
    {
        if (!ExternalXml::hasName (*ui, "ui"))
            continue;

        UndoEntry entry;

        if (readEntry (*ui, entry))
        {
            pushUndoEntry (entry);
            ++pushed;
        }

        // A marked entry that was dropped leaves the position after the last one kept.
        if (ui->getBoolAttribute ("active", false))
            activePosition = position.load();
    }

    // Saved with nothing to undo: back to before the first entry read, or to
    // the oldest entry held when that one has been pushed out of the ring.
    if (undo->getBoolAttribute (noneActiveAttribute, false))
    {
        // The ring keeps size - 1 entries, so up to that many pushes leave firstSlot in place:
        // with size 4 three do, while a fourth moves start beyond it.
        position.store (pushed < size ? firstSlot : start.load());
        return;
    }

    // The marked position may have been pushed out of the ring since.
    if (activePosition >= 0)
    {
        const int s = start.load(), e = end.load();
        const int fromStart = (activePosition - s + size) % size;
        const int span = (e - s + size) % size;

        if (fromStart <= span)
            position.store (activePosition);
    }
}
