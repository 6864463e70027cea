-- One session of the Ardour tests, run by ardour7-lua on the "None (Dummy)" backend.
--
--   build DIR NAME CHANNELS STRICT_IO WITH_PLUGIN [LABEL=VALUE ...]
--       A new 48 kHz session with one audio track of CHANNELS inputs, its panner bypassed (so
--       every render meets the same routing), strict I/O on or off (1 or 0) and, when
--       WITH_PLUGIN is 1, Varnholt first on the track with the named parameters set to the
--       given normalised values through Ardour's parameter interface. Saved and closed.
--   read DIR NAME
--       Opens the session and reports its track's plug-in.
--
-- Prints "found PATH" for every VST3 plug-in named Varnholt that Ardour knows, "io INPUTS
-- OUTPUTS" for the plug-in's streams and "param INDEX VALUE LABEL" for each parameter.

local mode, dir, name = arg[1], arg[2], arg[3]

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no \"None (Dummy)\" backend")
assert (AudioEngine:start (false) == 0, "the audio engine did not start")

for info in ARDOUR.LuaAPI.list_plugins ():iter () do
    if info.type == ARDOUR.PluginType.VST3 and info.name == "Varnholt" then
        print ("found " .. info.path)
    end
end

local function parameterLabel (plugin, index)
    local _, result = plugin:get_parameter_descriptor (index, ARDOUR.ParameterDescriptor ())
    return result[2].label
end

local function report (processor)
    local insert = processor:to_insert ()
    local plugin = insert:plugin (0)
    print (string.format ("io %d %d", insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()))

    for index = 0, plugin:parameter_count () - 1 do
        local value = ARDOUR.LuaAPI.get_processor_param (processor, index)
        print (string.format ("param %d %.6f %s", index, value, parameterLabel (plugin, index)))
    end
end

local function setByLabel (processor, label, value)
    local plugin = processor:to_insert ():plugin (0)

    for index = 0, plugin:parameter_count () - 1 do
        if parameterLabel (plugin, index) == label then
            assert (ARDOUR.LuaAPI.set_processor_param (processor, index, value), "cannot set " .. label)
            return
        end
    end

    error ("no parameter " .. label)
end

if mode == "build" then
    local channels, strictIo, withPlugin = tonumber (arg[4]), arg[5] == "1", arg[6] == "1"
    assert (create_session (dir, name, 48000), "cannot create the session")

    local track = Session:new_audio_track (channels, 2, nil, 1, "Bass", ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true):front ()
    track:set_strict_io (strictIo)
    track:panner_shell ():set_bypassed (true)

    if withPlugin then
        local processor = ARDOUR.LuaAPI.new_plugin (Session, "Varnholt", ARDOUR.PluginType.VST3, "")
        assert (not processor:isnil (), "Ardour cannot load Varnholt")
        assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "cannot insert Varnholt")

        for i = 7, #arg do
            local label, value = string.match (arg[i], "^(.-)=([%d.]+)$")
            setByLabel (processor, label, tonumber (value))
        end

        report (processor)
    end

    Session:save_state ("", false, false, false, false, false)
    close_session ()
elseif mode == "read" then
    assert (load_session (dir, name), "cannot open the session")

    for track in Session:get_tracks ():iter () do
        local processor = track:nth_plugin (0)
        assert (not processor:isnil (), "the track has no plug-in")
        report (processor)
    end

    close_session ()
else
    error ("unknown mode " .. tostring (mode))
end
