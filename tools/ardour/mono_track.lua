-- A mono track's level without Solvrin, with it, and with it deactivated in
-- Ardour (which then sets the plug-in's bypass parameter and keeps calling it).
dofile (arg[1] .. "/common.lua")
local work = arg[2]

start_engine ()
create_session (work .. "/mono", "mono", 48000)
local track = new_mono_track ("Mono")

-- The track's output meter read every 100 ms for 2 s: the median and the
-- highest reading, in dBFS.
local function level (what)
  wait_ms (500)
  local readings = {}
  for i = 1, 20 do
    wait_ms (100)
    readings[#readings + 1] = track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
  end
  table.sort (readings)
  print (string.format ("mono    %-36s median %7.1f dBFS, highest %7.1f dBFS", what,
                        readings[10], readings[20]))
end

level ("track without Solvrin:")
local proc = new_solvrin ()
assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "Solvrin could not be added")
local insert = proc:to_insert ()
print (string.format ("mono    (strict I/O %s; Solvrin runs %d in / %d out of its %d / %d)",
                      tostring (track:strict_io ()), insert:input_streams ():n_audio (),
                      insert:output_streams ():n_audio (), insert:natural_input_streams ():n_audio (),
                      insert:natural_output_streams ():n_audio ()))
level ("track with Solvrin:")
insert:enable (false)
level ("track with Solvrin deactivated:")
close_session ()
