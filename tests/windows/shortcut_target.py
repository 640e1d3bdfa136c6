#!/usr/bin/python3
"""Prints the target of a Windows shortcut (.lnk): the local path its LinkInfo
holds, as [MS-SHLLINK] lays it out.  Usage: shortcut_target.py file.lnk"""

import struct
import sys

HAS_LINK_TARGET_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
IS_UNICODE = 0x80


def target(data):
    header_size, = struct.unpack_from("<I", data, 0)
    if header_size != 0x4C:
        raise ValueError("not a shell link")
    flags, = struct.unpack_from("<I", data, 0x14)
    offset = header_size
    if flags & HAS_LINK_TARGET_ID_LIST:
        id_list_size, = struct.unpack_from("<H", data, offset)
        offset += 2 + id_list_size
    if not flags & HAS_LINK_INFO:
        raise ValueError("the shortcut names no local path")
    info = offset
    info_header_size, = struct.unpack_from("<I", data, info + 4)
    local_base_path_offset, = struct.unpack_from("<I", data, info + 16)
    if info_header_size >= 0x24:
        unicode_offset, = struct.unpack_from("<I", data, info + 28)
        start = info + unicode_offset
        end = start
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[start:end].decode("utf-16-le")
    start = info + local_base_path_offset
    return data[start:data.index(b"\0", start)].decode("mbcs" if sys.platform == "win32" else "cp1252")


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        print(target(f.read()))
