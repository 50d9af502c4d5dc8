"""When the page's first text is on the X screen: frames of the screen taken from the moment a
window is shown, each compared with the frame after the page was painted.

A frame is a sample of the screen (every SAMPLE-th pixel of every SAMPLE-th row). The page's
text is what the last frame shows and the first one did not: pixels that differ from the last
frame's most common colour (the page's background) and from the first frame (the window as it
was shown, with its title bar and menu). The first text is the first frame in which at least
half of those pixels are as they are at the end.
"""

import collections
import ctypes
import time
from array import array

SAMPLE = 4
INTERVAL = 0.015  # seconds between two frames
SHARE = 0.5


class _Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """The default screen of the display that DISPLAY names, read through Xlib."""

    ALL_PLANES = 0xFFFFFFFF
    Z_PIXMAP = 2

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(_Image)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("screen: cannot open the display")
        self.root = x.XDefaultRootWindow(self.display)
        self.width = x.XDisplayWidth(self.display, 0)
        self.height = x.XDisplayHeight(self.display, 0)

    def frame(self):
        """A sample of the screen as 32-bit pixel values, or None."""
        image = self.x.XGetImage(self.display, self.root, 0, 0, self.width, self.height,
                                 self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            return None
        try:
            info = image.contents
            if info.bits_per_pixel != 32:
                raise RuntimeError(f"screen: {info.bits_per_pixel} bits per pixel")
            line = info.bytes_per_line
            data = ctypes.string_at(info.data, line * info.height)
            rows = b"".join(data[y * line:y * line + info.width * 4]
                            for y in range(0, info.height, SAMPLE))
            return array("I", rows)[::SAMPLE]
        finally:
            self.x.XFree(info.data)
            self.x.XFree(image)

    def close(self):
        self.x.XCloseDisplay(self.display)


def record(frames, begin, stop):
    """Appends (time, frame) to frames from when begin is set until stop is set."""
    while not begin.wait(0.005):
        if stop.is_set():
            return
    screen = Screen()
    try:
        while not stop.is_set():
            taken = time.time()
            frame = screen.frame()
            if frame is not None:
                frames.append((taken, frame))
            time.sleep(INTERVAL)
    finally:
        screen.close()


def first_text(frames):
    """The time of the first frame that shows the page's text; None without frames."""
    if len(frames) < 2:
        return None
    shown, last = frames[0][1], frames[-1][1]
    background = collections.Counter(last).most_common(1)[0][0]
    text = [index for index, (end, start) in enumerate(zip(last, shown))
            if end != background and end != start]
    if not text:
        return frames[0][0]
    needed = SHARE * len(text)
    for taken, frame in frames:
        if sum(1 for index in text if frame[index] == last[index]) >= needed:
            return taken
    return frames[-1][0]
