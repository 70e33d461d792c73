-- A mono track's level without Solvrin, with it, and with it deactivated in
-- Ardour (which then sets the plug-in's bypass parameter and keeps calling it).
dofile (arg[1] .. "/common.lua")
local work = arg[2]

start_engine ()
create_session (work .. "/mono", "mono", 48000)
local track = new_mono_track ("Mono")

-- The track's output meter read every 100 ms for 2 s: the median and the
-- highest reading, in dBFS. At its default Depth of 0 Solvrin leaves the
-- level as it is, active or not: each median is expected within 2 dB of the
-- track's own (pink noise moves the median of 20 readings by about 1 dB).
local reference = nil
local function level (what)
  wait_ms (500)
  local readings = {}
  for i = 1, 20 do
    wait_ms (100)
    readings[#readings + 1] = track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
  end
  table.sort (readings)
  local median = readings[10]
  local shown = reference and level_checked (median, reference, 2.0)
                or string.format ("%7.1f dBFS [the reference]", median)
  reference = reference or median
  print (string.format ("mono    %-36s median %s, highest %7.1f dBFS", what, shown, readings[20]))
end

level ("track without Solvrin:")
local proc = new_solvrin ()
assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "Solvrin could not be added")
local insert = proc:to_insert ()
-- Strict I/O runs the plug-in with the track's one channel.
print ("mono    (" .. string.format ("of its %d in / %d out, ", insert:natural_input_streams ():n_audio (),
                                   insert:natural_output_streams ():n_audio ())
       .. text_checked (string.format ("strict I/O %s: Solvrin runs %d in / %d out", tostring (track:strict_io ()),
                                       insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()),
                        "strict I/O true: Solvrin runs 1 in / 1 out") .. ")")
level ("track with Solvrin:")
insert:enable (false)
level ("track with Solvrin deactivated:")
close_session ()
report_differences ()
