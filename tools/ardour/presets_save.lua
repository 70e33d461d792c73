-- A preset chosen through Ardour's preset API of the plug-in insert (which
-- sets the VST3 program), Depth turned, and for the program chosen again
-- after the edit; then the session saved. One track per case.
dofile (arg[1] .. "/common.lua")
local work = arg[2]

start_engine ()
create_session (work .. "/presets", "presets", 48000)

local cases = {
  { name = "edited  factory preset Vocals,", preset = "Vocals", depth = 0.85, again = false },
  { name = "edited  user preset Pf 13,", preset = "Pf 13", depth = 0.34, again = false },
  { name = "again   factory preset Vocals,", preset = "Vocals", depth = 0.85, again = true },
  { name = "again   user preset Pf 13,", preset = "Pf 13", depth = 0.30, again = true },
}

for i, c in ipairs (cases) do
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
  local line = c.name .. " chosen: " .. depth_text (chosen) .. ", turned: " .. depth_text (turned)
  if c.again then
    plugin:load_preset (preset)
    wait_ms (500)
    line = line .. ", chosen again: " .. depth_text (depth_of (proc))
  end
  print (line .. "; before save: " .. depth_text (depth_of (proc)))
end

Session:save_state ("", false, false, false, false, false)
close_session ()
