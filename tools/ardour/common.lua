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

-- Every figure is printed with what a musician expects of it beside it; a
-- figure that differs is marked and counted, and each check ends with the
-- count (check.sh fails when it is not 0).
DIFFERENCES = 0

local function checked (ok, text, expected)
  if ok then
    return text .. " [expected " .. expected .. "]"
  end
  DIFFERENCES = DIFFERENCES + 1
  return text .. " [expected " .. expected .. ": DIFFERS]"
end

-- Depth, normalised, against the value expected (to a hundredth of a step of Depth).
function depth_checked (value, expected)
  return checked (math.abs (value - expected) < 0.0005, depth_text (value), string.format ("%.3f", expected))
end

-- A level in dBFS against a reference level, within a tolerance in dB.
function level_checked (value, reference, tolerance)
  return checked (math.abs (value - reference) <= tolerance, string.format ("%7.1f dBFS", value),
                  string.format ("%.1f +/- %.1f", reference, tolerance))
end

-- Any other figure, printed as text, against the text expected.
function text_checked (text, expected)
  return checked (text == expected, text, expected)
end

function report_differences ()
  print (string.format ("result  %d figure(s) differ from what is expected", DIFFERENCES))
end

-- The presets the checks choose, with Depth as each stores it, and the cases
-- of the session checks: a preset chosen, Depth turned to `depth`, and for
-- `again` the preset chosen again after the edit (which brings it back as
-- stored); the session is saved with whatever Depth that leaves.
PRESET_DEPTH = { ["Vocals"] = 0.35, ["Pf 13"] = 0.265 }

SESSION_CASES = {
  { name = "edited  factory preset Vocals,", preset = "Vocals", depth = 0.85, again = false },
  { name = "edited  user preset Pf 13,", preset = "Pf 13", depth = 0.34, again = false },
  { name = "again   factory preset Vocals,", preset = "Vocals", depth = 0.85, again = true },
  { name = "again   user preset Pf 13,", preset = "Pf 13", depth = 0.30, again = true },
}

-- Depth a case leaves for the session to save and bring back.
function saved_depth (c)
  return c.again and PRESET_DEPTH[c.preset] or c.depth
end
