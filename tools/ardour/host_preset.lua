-- A preset of Ardour's own list of the plug-in (a state Ardour keeps, not
-- one of the plug-in's programs): stored with Depth at 0.6, Depth turned
-- down, the preset loaded again. Ardour restores the state while it holds the
-- lock of its preset handling.
dofile (arg[1] .. "/common.lua")
local work = arg[2]

start_engine ()
create_session (work .. "/hostpreset", "hostpreset", 48000)

local track = new_mono_track ("Host preset")
local proc = new_solvrin ()
assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "Solvrin could not be added")
local plugin = proc:to_insert ():plugin (0)

ARDOUR.LuaAPI.set_processor_param (proc, DEPTH, 0.6)
wait_ms (300)
local stored = depth_of (proc)
assert (plugin:save_preset ("Kept by Ardour"), "Ardour could not store its preset")
ARDOUR.LuaAPI.set_processor_param (proc, DEPTH, 0.1)
wait_ms (300)
local turned = depth_of (proc)
local preset = plugin:preset_by_label ("Kept by Ardour")
assert (preset and preset.valid, "Ardour lists no preset Kept by Ardour")
assert (plugin:load_preset (preset), "Ardour could not load its preset")
wait_ms (500)
print ("own     Ardour's own preset, stored: " .. depth_checked (stored, 0.6) .. ", turned: "
       .. depth_checked (turned, 0.1) .. ", loaded: " .. depth_checked (depth_of (proc), 0.6))
close_session ()
report_differences ()
