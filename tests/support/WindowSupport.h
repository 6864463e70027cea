/*
  Whether the tests can put real windows on screen, and the X error handling a DAW would have.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace WindowSupport
{
/** True when windows can be put on screen: an X display with a window manager. JUCE's X11
    windows set WM_PROTOCOLS, an atom that only exists once a window manager has made it;
    without one, creating a window ends the process with an X error.

    Like a DAW, this process also installs an X error handler that ignores errors: JUCE installs
    one only in stand-alone applications, and without it Xlib ends the process on a harmless
    race (a window of another client gone while JUCE walks the window tree). */
inline bool hasWindowManager()
{
    static const auto usable = []
    {
        // Kept loaded for the whole run: the error handler lives in the library.
        static juce::DynamicLibrary x11;

        if (! x11.open ("libX11.so.6"))
            return false;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using CloseDisplay = int (*) (void*);
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
        const auto openDisplay = (OpenDisplay) x11.getFunction ("XOpenDisplay");
        const auto internAtom = (InternAtom) x11.getFunction ("XInternAtom");
        const auto closeDisplay = (CloseDisplay) x11.getFunction ("XCloseDisplay");
        const auto setErrorHandler = (SetErrorHandler) x11.getFunction ("XSetErrorHandler");

        if (openDisplay == nullptr || internAtom == nullptr || closeDisplay == nullptr || setErrorHandler == nullptr)
            return false;

        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return false;

        constexpr int onlyIfExists = 1;
        const auto protocols = internAtom (display, "WM_PROTOCOLS", onlyIfExists);
        closeDisplay (display);

        setErrorHandler ([] (void*, void*)
                         { return 0; });
        return protocols != 0;
    }();

    return usable;
}
} // namespace WindowSupport
