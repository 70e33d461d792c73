-- A preset chosen through Ardour's preset API of the plug-in insert (which
-- sets the VST3 program), Depth turned, and for the program chosen again
-- after the edit; then the session saved. One track per case.
dofile (arg[1] .. "/common.lua")
local work = arg[2]

start_engine ()
create_session (work .. "/presets", "presets", 48000)

for i, c in ipairs (SESSION_CASES) do
  local track = new_mono_track ("Case " .. i)
  local proc = new_solvrin ()
  assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "Solvrin could not be added")
  local plugin = proc:to_insert ():plugin (0)
  local preset = plugin:preset_by_label (c.preset)
  assert (preset and preset.valid, "Ardour lists no preset " .. c.preset)

  assert (plugin:load_preset (preset), "Ardour could not load " .. c.preset)
  wait_ms (500)
  local chosen = depth_of (proc)
  ARDOUR.LuaAPI.set_processor_param (proc, DEPTH, c.depth)
  wait_ms (500)
  local turned = depth_of (proc)
  local line = c.name .. " chosen: " .. depth_checked (chosen, PRESET_DEPTH[c.preset])
               .. ", turned: " .. depth_checked (turned, c.depth)
  if c.again then
    plugin:load_preset (preset)
    wait_ms (500)
    line = line .. ", chosen again: " .. depth_checked (depth_of (proc), PRESET_DEPTH[c.preset])
  end
  print (line .. "; before save: " .. depth_checked (depth_of (proc), saved_depth (c)))
end

Session:save_state ("", false, false, false, false, false)
close_session ()
report_differences ()
