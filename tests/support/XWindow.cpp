/*
 * Three helpers talk to the X server directly. Each one opens its own connection to the default
 * display and closes it before returning, so no state carries from one call to the next. Window
 * ids travel as decimal strings: XWindowId writes the SDL window's X11 handle, and GrabXWindow and
 * CloseXWindow parse it back with strtoul. The grab and the close install an error handler that
 * ignores every error. They sync before restoring the previous handler, so errors from their own
 * requests land while the silent one is installed.
 */
#include "tests/support/XWindow.h"

#include <cstdlib>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace R37::Testing
{
std::string XWindowId(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the caller's compiled SDL version from this field and fails if it
    // is not filled in.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return "";
    return std::to_string(info.info.x11.window);
}

bool GrabXWindow(const std::string& id, std::vector<uint8_t>& pixels, int& width, int& height)
{
    pixels.clear();
    width = height = 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // A window that went away is an error the default handler would end the process for.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // A string with no digits parses as 0. That is no window, so the attribute query below fails
    // and the grab returns false.
    const ::Window window = static_cast<::Window>(std::strtoul(id.c_str(), nullptr, 10));
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    // XGetImage needs a viewable window, so an unmapped window is never read and the grab reports
    // false.
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image)
    {
        width = image->width;
        height = image->height;
        // Four bytes per pixel, rows packed with no padding. For example, 640×480 gives 1,228,800
        // bytes.
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* out = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                // Each channel is masked and then shifted down by its mask's trailing zeros. For
                // example, with red_mask 0xff0000 the shift is 16, and pixel 0x336699 gives red
                // 0x33.
                out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
                out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
                out[2] = static_cast<uint8_t>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
                // X pixels here carry no alpha, so every pixel is written opaque.
                out[3] = 255;
            }
        XDestroyImage(image);
    }
    // Waiting for the server makes any error from the requests above arrive before the default
    // handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return image != nullptr;
}

bool CloseXWindow(const std::string& id)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = static_cast<::Window>(std::strtoul(id.c_str(), nullptr, 10));
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the event to the client that created the window, which
    // here is the SDL process.
    XSendEvent(display, close.xclient.window, False, NoEventMask, &close);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    // True even when the window is gone, because the error from the send is swallowed.
    return true;
}

bool SetXKeyRepeat(bool on)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    if (on)
        XAutoRepeatOn(display);
    else
        XAutoRepeatOff(display);
    // The repeat setting belongs to the server, so it outlasts this connection until it is set
    // again.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
}
