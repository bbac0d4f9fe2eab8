#!/usr/bin/env python3
"""Watches the X display for the cover's first frames: waits until a mapped top-level window of
the given size appears, then samples three rows of the screen as fast as it can for a while,
and compares every sample with the screen once it has held still for 200 ms. A pixel that is
neither what the cover finally shows nor black (the picture box's own background) is a frame the
user should never see, such as a window background painted before the picture.

    first_frames.py WIDTHxHEIGHT [SECONDS]

With FIRST_FRAMES_AT_MAP set, that shell command is started (not waited for) the moment the
window is seen mapped, so a scenario can note what else stood at that moment (the echo requests
a test host had counted). Waits at most 60 s for the window. Prints one line per sample that held foreign pixels and a
summary line "samples N foreign M (...)"; exits 1 when any sample held foreign pixels, 2 when no
window came. Uses libX11 through ctypes, so it needs nothing beyond the X client library.
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(XWindowAttributes)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]

ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2
IS_VIEWABLE = 2


def cover_mapped(display, root, width, height):
    parent, root_out = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(root_out), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        return False
    found = False
    for i in range(count.value):
        attributes = XWindowAttributes()
        if (x11.XGetWindowAttributes(display, children[i], ctypes.byref(attributes))
                and attributes.map_state == IS_VIEWABLE and attributes.x == 0
                and attributes.y == 0 and attributes.width == width
                and attributes.height == height):
            found = True
    if children:
        x11.XFree(children)
    return found


def row(display, root, y, width):
    image = x11.XGetImage(display, root, 0, y, width, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    data = image.contents.data
    pixels = [(data[4 * x + 2], data[4 * x + 1], data[4 * x]) for x in range(width)]
    x11.XFree(image.contents.data)
    x11.XFree(image)
    return pixels


def settled(display, root, ys, width, limit=3.0):
    """The rows once three reads 100 ms apart agree: what the cover finally shows (the last
    read after LIMIT seconds when the screen keeps changing)."""
    last = [row(display, root, y, width) for y in ys]
    still = 0
    deadline = time.monotonic() + limit
    while still < 2 and time.monotonic() < deadline:
        time.sleep(0.1)
        now = [row(display, root, y, width) for y in ys]
        still = still + 1 if now == last else 0
        last = now
    return last


def foreign(sample, final):
    count = 0
    for got, want in zip(sample, final):
        if max(got) <= 16:
            continue  # black: the picture box before its picture
        if all(abs(a - b) <= 24 for a, b in zip(got, want)):
            continue
        count += 1
    return count


def main():
    width, height = (int(v) for v in sys.argv[1].split("x")[:2])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display", file=sys.stderr)
        return 2
    x11.XSetErrorHandler(ERROR_HANDLER)
    root = x11.XDefaultRootWindow(display)
    deadline = time.monotonic() + 60
    while not cover_mapped(display, root, width, height):
        if time.monotonic() > deadline:
            print("no window of the screen's size was mapped", file=sys.stderr)
            return 2
        time.sleep(0.002)
    mapped = time.monotonic()
    at_map = os.environ.get("FIRST_FRAMES_AT_MAP")
    # Started, not waited for: the first frames are sampled meanwhile.
    noted = subprocess.Popen(["/bin/sh", "-c", at_map]) if at_map else None
    ys = (height // 4, height // 2, 3 * height // 4)
    samples = []
    while time.monotonic() - mapped < seconds:
        samples.append((time.monotonic() - mapped, [row(display, root, y, width) for y in ys]))
    final = settled(display, root, ys, width)
    settled_ms = (time.monotonic() - mapped - seconds) * 1000
    bad = 0
    for at, rows in samples:
        n = sum(foreign(r, f) for r, f in zip(rows, final) if r and f)
        if n:
            bad += 1
            colours = {p for r, f in zip(rows, final) if r for p, q in zip(r, f)
                       if max(p) > 16 and not all(abs(a - b) <= 24 for a, b in zip(p, q))}
            print(f"{at * 1000:7.1f} ms: {n} foreign pixels, e.g. {sorted(colours)[:3]}")
    print(f"samples {len(samples)} foreign {bad} (screen still {settled_ms:.0f} ms after sampling)")
    if noted:
        noted.wait()
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
