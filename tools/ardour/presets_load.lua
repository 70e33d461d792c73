-- The session of presets_save.lua opened again in a new process: Depth of
-- each case once Ardour has run its first audio cycles.
dofile (arg[1] .. "/common.lua")
local work = arg[2]

start_engine ()
load_session (work .. "/presets", "presets")
wait_ms (2000)

local names = {
  "edited  factory preset Vocals,", "edited  user preset Pf 13,",
  "again   factory preset Vocals,", "again   user preset Pf 13,",
}
for i, name in ipairs (names) do
  local track = Session:route_by_name ("Case " .. i)
  local proc = track:nth_plugin (0)
  print (name .. " after load: " .. depth_text (depth_of (proc)))
end
close_session ()
