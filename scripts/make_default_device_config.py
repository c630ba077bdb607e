#!/usr/bin/python3
"""Writes the default device configuration file that ships with the program.

The camera's settings file is 244 bytes. The program reads and writes only
the five little-endian 32-bit values at offsets 224-243 and copies every
other byte back unchanged, so the default leaves those bytes zero:

  224  value 0  (kept as is)                  0
  228  value 1  over-speed speed, unsigned    80  (EcoSpeed)
  232  value 2  over-speed time in seconds    10  (EcoTime)
  236  value 3  parking speed, unsigned        5  (ParkingSpeed)
  240  value 4  parking time in seconds      180  (3 min 0 s)

Usage: make_default_device_config.py [OUTPUT]   (default data/device/Default.cfg)
"""
import os
import struct
import sys

FILE_SIZE = 244
VALUE_OFFSET = 224
VALUES = (0, 80, 10, 5, 180)


def device_config_bytes(values=VALUES):
    block = bytearray(FILE_SIZE)
    block[VALUE_OFFSET:] = struct.pack("<iIiIi", *values)
    assert len(block) == FILE_SIZE
    return bytes(block)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(here, "..", "data", "device", "Default.cfg"))
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "wb") as f:
        f.write(device_config_bytes())
    print(f"wrote {output} ({FILE_SIZE} bytes)")


if __name__ == "__main__":
    main()
