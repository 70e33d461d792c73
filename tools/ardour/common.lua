-- Shared by the checks: the Dummy backend with its pink-noise generator on
-- the capture ports, and the plug-in looked up as Ardour lists it.

function start_engine ()
  local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
  assert (backend, "Ardour's Dummy backend is not available")
  backend:set_device_name ("Pink Noise")
end

function wait_ms (ms)
  ARDOUR.LuaAPI.usleep (ms * 1000)
end

function new_solvrin ()
  local proc = ARDOUR.LuaAPI.new_plugin (Session, "Solvrin", ARDOUR.PluginType.VST3, "")
  assert (not proc:isnil (), "Ardour does not list Solvrin (VST3)")
  return proc
end

-- A new mono track as Ardour's editor adds one: strict I/O, its input on
-- the first capture port, monitoring its input.
function new_mono_track (name)
  local track = Session:new_audio_track (1, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true):front ()
  track:set_strict_io (true)
  track:input ():disconnect_all (nil)
  track:input ():audio (0):connect ("system:capture_1")
  track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
  return track
end

-- Depth (host parameter 3) as Ardour holds it, normalised; Depth runs
-- linearly from 0 to 20 over it.
DEPTH = 3

function depth_of (proc)
  local ok = false
  return ARDOUR.LuaAPI.get_processor_param (proc, DEPTH, ok)
end

function depth_text (value)
  return string.format ("%.3f (Depth %.1f)", value, value * 20)
end
