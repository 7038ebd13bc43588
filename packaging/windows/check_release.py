#!/usr/bin/env python3
"""Checks what the Windows zip holds, as a user and Explorer see it.

  check_release.py readme FILE             readme.txt is code page 932 with CRLF and no BOM, and
                                           tells of joining, the settings, the command line and
                                           of opening a file from 送る
  check_release.py imports PROGRAM...      each program imports KnownDLLs alone
  check_release.py languages PROGRAM...    each program's version information is tagged Japanese,
                                           the language of its texts
  check_release.py zip ZIP VERSION FOLDER  unpacks ZIP into FOLDER and checks its files: both
                                           programs stripped, each with a manifest, the icon at
                                           every size, version information of VERSION and the
                                           imports as above; the licence; the readme as above

Every fault found is printed; the exit status is 1 when there was one.
"""

import struct
import sys
import zipfile
from pathlib import Path

ICON_SIZES = {16, 24, 32, 48, 64, 128, 256}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
JAPANESE = 0x411
# The words of the window and the command line, where the readme once had others.
README_WORDS = {"ピース": "分割ファイル", "フォルダー": "フォルダ"}
# What Windows 10 and 11 map from the system's folder whatever the program's folder holds: the
# KnownDLLs of HKLM\SYSTEM\CurrentControlSet\Control\Session Manager, and ntdll, which every
# process has before it runs. A program's import of any other library is looked for in the
# program's folder first, where anyone who could write there may have put one of that name.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll",
    "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll",
    "msvcrt.dll", "normaliz.dll", "nsi.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}
IMPORT_DIRECTORY, DELAY_IMPORT_DIRECTORY = 1, 13
DESCRIPTIONS = {
    "Orindel.exe": "Orindel ファイル分割",
    "orindel-split.exe": "Orindel ファイル分割 (コマンドライン)",
}

faults = []


def fault(text):
    faults.append(text)
    print("FAULT: " + text)


def check_readme(data, name="readme.txt"):
    if data.startswith(b"\xef\xbb\xbf"):
        fault(f"{name} starts with a UTF-8 byte-order mark")
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as error:
        fault(f"{name} is not code page 932: {error}")
        return
    if text.replace("\r\n", "").count("\n") or text.replace("\r\n", "").count("\r"):
        fault(f"{name} has a line end other than CRLF")
    if not text.endswith("\r\n"):
        fault(f"{name} does not end with CRLF")
    if "NAME.bat" not in text or "%APPDATA%\\Orindel\\" not in text or "--version" not in text:
        fault(f"{name} does not tell of joining, the settings' place and the command line")
    if "shell:sendto" not in text or "送る" not in text or "Orindel.exe" not in text:
        fault(f"{name} does not tell how to open a file with Orindel from 送る or Orindel.exe")
    for word, ours in README_WORDS.items():
        if word in text:
            fault(f"{name} says {word} where the programs say {ours}")


class Pe:
    """The sections and the resources of a 64-bit PE file."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (_, count, _, self.symbol_table, self.symbol_count, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError("not a 64-bit program")
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i)
                            for i in range(struct.unpack_from("<I", data, optional + 108)[0])]
        resource_rva, resource_size = self.directories[2]
        self.sections = []
        table = optional + optional_size
        for i in range(count):
            name, _, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("latin-1"), rva, raw_size, raw))
        self.resources = {}
        self.languages = {}
        if resource_size:
            self.base = self.offset(resource_rva)
            self.walk(0, [])

    def offset(self, rva):
        for _, start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} is in no section")

    def walk(self, at, path):
        named, ids = struct.unpack_from("<HH", self.data, self.base + at + 12)
        for i in range(named + ids):
            key, target = struct.unpack_from("<II", self.data, self.base + at + 16 + 8 * i)
            key = key if not key & 0x80000000 else f"name@{key & 0x7FFFFFFF:#x}"
            if target & 0x80000000:
                self.walk(target & 0x7FFFFFFF, path + [key])
            else:
                rva, size = struct.unpack_from("<II", self.data, self.base + target)
                start = self.offset(rva)
                self.resources[tuple(path + [key])[:2]] = self.data[start:start + size]
                self.languages[tuple(path + [key])[:2]] = key

    def text_at(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("latin-1")

    def imports(self):
        """The names of the libraries that the loader maps for the program, delay-loaded or not."""
        names = []
        for directory, size in ((IMPORT_DIRECTORY, 20), (DELAY_IMPORT_DIRECTORY, 32)):
            if directory >= len(self.directories) or not self.directories[directory][0]:
                continue
            at = self.offset(self.directories[directory][0])
            while any(self.data[at:at + size]):
                name = struct.unpack_from("<I", self.data, at + (12 if size == 20 else 4))[0]
                names.append(self.text_at(name))
                at += size
        return names

    def of_type(self, kind):
        return {key[1]: value for key, value in self.resources.items() if key[0] == kind}


def version_block(data, at):
    """One node of a VS_VERSIONINFO tree: (key, value, children), and where the node ends."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    p = at + 6
    k = p
    while data[k:k + 2] != b"\0\0":
        k += 2
    key = data[p:k].decode("utf-16-le")
    p = (k + 2 + 3) & ~3
    if kind == 1:
        value = data[p:p + 2 * value_length].decode("utf-16-le").rstrip("\0")
        p += 2 * value_length
    else:
        value = data[p:p + value_length]
        p += value_length
    p = (p + 3) & ~3
    children = []
    while p < end:
        child, p = version_block(data, p)
        children.append(child)
        p = (p + 3) & ~3
    return (key, value, children), end


def check_language(name, pe):
    """The version information's language tag, which Explorer goes by, is that of its texts."""
    tags = [pe.languages[key] for key in pe.resources if key[0] == RT_VERSION]
    if tags != [JAPANESE]:
        fault(f"{name}: the version information is tagged {tags}, not [{JAPANESE}] (Japanese)")


def check_imports(name, pe):
    imported = pe.imports()
    others = [library for library in imported if library.lower() not in KNOWN_DLLS]
    if others:
        fault(f"{name} imports {', '.join(others)}, which are no KnownDLLs: Windows would look "
              "for them in the program's folder first")
    return imported


def check_program(name, data, version):
    try:
        pe = Pe(data)
    except (ValueError, struct.error) as error:
        fault(f"{name}: {error}")
        return
    imported = check_imports(name, pe)
    debug = [s[0] for s in pe.sections if s[0].startswith("/") or s[0].startswith(".debug")]
    if debug or pe.symbol_table or pe.symbol_count:
        fault(f"{name} is not stripped: sections {debug}, {pe.symbol_count} symbols")
    if len(pe.of_type(RT_MANIFEST)) != 1 or 1 not in pe.of_type(RT_MANIFEST):
        fault(f"{name} has no manifest of its own (resource 1 of RT_MANIFEST)")
    elif b"asInvoker" not in pe.of_type(RT_MANIFEST)[1]:
        fault(f"{name}: its manifest asks for no execution level")

    groups = pe.of_type(RT_GROUP_ICON)
    icons = pe.of_type(RT_ICON)
    if len(groups) != 1:
        fault(f"{name} has {len(groups)} icon groups, not one")
    for group in groups.values():
        count = struct.unpack_from("<H", group, 4)[0]
        sizes = set()
        for i in range(count):
            width, height, _, _, _, bits, size, icon_id = struct.unpack_from(
                "<BBBBHHIH", group, 6 + 14 * i)
            side = width or 256
            sizes.add(side)
            image = icons.get(icon_id, b"")
            if len(image) != size or (height or 256) != side or bits != 32:
                fault(f"{name}: the {side}-pixel icon is not the image its group names")
            elif side == 256 and not image.startswith(b"\x89PNG"):
                fault(f"{name}: the 256-pixel icon is not PNG")
            elif side < 256 and struct.unpack_from("<Ii", image, 0) != (40, side):
                fault(f"{name}: the {side}-pixel icon is not a bitmap of that width")
        if sizes != ICON_SIZES:
            fault(f"{name}: icon sizes {sorted(sizes)}, not {sorted(ICON_SIZES)}")

    check_language(name, pe)
    versions = pe.of_type(RT_VERSION)
    if len(versions) != 1:
        fault(f"{name} has no version information")
        return
    (key, fixed, children), _ = version_block(next(iter(versions.values())), 0)
    numbers = tuple(int(n) for n in version.split(".")) + (0,)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    as_read = (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF)
    product = (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF)
    if key != "VS_VERSION_INFO" or signature != 0xFEEF04BD:
        fault(f"{name}: the version resource is no VS_VERSIONINFO")
    if as_read != numbers or product != numbers:
        fault(f"{name}: file version {as_read}, product version {product}, not {numbers}")
    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[2]:
                strings[table[0]] = {entry[0]: entry[1] for entry in table[2]}
    table = strings.get("041104B0", {})
    expected = {
        "FileDescription": DESCRIPTIONS[name],
        "ProductName": "Orindel",
        "FileVersion": version,
        "ProductVersion": version,
        "OriginalFilename": name,
        "CompanyName": "The Orindel developers",
    }
    for field, value in expected.items():
        if table.get(field) != value:
            fault(f"{name}: {field} is {table.get(field)!r}, not {value!r}")
    if "MIT" not in table.get("LegalCopyright", ""):
        fault(f"{name}: LegalCopyright {table.get('LegalCopyright')!r} names no licence")
    print(f"{name}: {len(data)} bytes, version {'.'.join(map(str, as_read))}, "
          f"icon {len(icons)} images, {table.get('FileDescription')}, imports {', '.join(imported)}")


def check_zip(zip_path, version, folder):
    with zipfile.ZipFile(zip_path) as archive:
        names = sorted(archive.namelist())
        archive.extractall(folder)
    expected = sorted(["LICENSE", "Orindel.exe", "orindel-split.exe", "readme.txt"])
    if names != expected:
        fault(f"{zip_path} holds {names}, not {expected}")
    folder = Path(folder)
    for name in DESCRIPTIONS:
        if (folder / name).exists():
            check_program(name, (folder / name).read_bytes(), version)
    if (folder / "readme.txt").exists():
        check_readme((folder / "readme.txt").read_bytes())
    licence = folder / "LICENSE"
    if licence.exists() and b"MIT License" not in licence.read_bytes():
        fault("LICENSE is not the MIT licence")


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "readme":
        check_readme(Path(arguments[1]).read_bytes(), arguments[1])
    elif len(arguments) >= 2 and arguments[0] == "imports":
        for program in arguments[1:]:
            try:
                imported = check_imports(program, Pe(Path(program).read_bytes()))
            except (ValueError, struct.error) as error:
                fault(f"{program}: {error}")
                continue
            print(f"{program} imports {', '.join(imported)}")
    elif len(arguments) >= 2 and arguments[0] == "languages":
        for program in arguments[1:]:
            try:
                check_language(program, Pe(Path(program).read_bytes()))
            except (ValueError, struct.error) as error:
                fault(f"{program}: {error}")
    elif len(arguments) == 4 and arguments[0] == "zip":
        check_zip(*arguments[1:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
