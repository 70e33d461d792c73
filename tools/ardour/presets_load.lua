-- The session of presets_save.lua opened again in a new process: Depth of
-- each case once Ardour has run its first audio cycles.
dofile (arg[1] .. "/common.lua")
local work = arg[2]

start_engine ()
load_session (work .. "/presets", "presets")
wait_ms (2000)

for i, c in ipairs (SESSION_CASES) do
  local track = Session:route_by_name ("Case " .. i)
  local proc = track:nth_plugin (0)
  print (c.name .. " after load: " .. depth_checked (depth_of (proc), saved_depth (c)))
end
close_session ()
report_differences ()
