-- A session holding Solvrin on two mono tracks, saved, for the GUI check of
-- what the editor opened in Ardour tells (banner.sh).
dofile (arg[1] .. "/common.lua")
local work = arg[2]

start_engine ()
create_session (work .. "/banner", "banner", 48000)

for i = 1, 2 do
  local track = new_mono_track ("Track " .. i)
  assert (track:add_processor_by_index (new_solvrin (), 0, nil, true) == 0, "Solvrin could not be added")
end

Session:save_state ("", false, false, false, false, false)
close_session ()
print ("session made")
