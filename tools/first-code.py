#!/usr/bin/env python3
"""Writes cmake/first-code.ld: the functions of the program that its start
and the first menu run, and then those a match and its pause menu add,
which the release build's link places together, in that order, at the head
of the program's code; and checks that list against a program.

The kernel maps a program's code some 64 KB around each page that runs, so
code run at start spread among the rest keeps far more of the program
resident than its own size; and what the menus run, set apart from the
match's, would keep its own pages beside the match's in a match. This runs
the release build (which the release presets link with -ffunction-sections)
under callgrind on a virtual X server of its own, lets the first menu
stand, starts a match of the computer's (Return, once the game names the
first menu), pauses it (Escape) once it has played --match-seconds, takes
the names of the program's functions that ran in each stretch, and writes a
linker script that gathers their sections (and the compiler's start-up
sections) in that order. A press the game did not take (no match, no pause
menu named within ten minutes of it) ends the tool, naming it, with no list
written.

    tools/first-code.py --program build/release/kob99

The list names each function of ours by its own name as the compiler
writes it (its length, then the name), after the start of the compiler's
name for a function in the global scope, a static one, and one in the
anonymous namespace:

    *(.text._Z16load_team_lineup* .text._ZL16load_team_lineup* .text._ZN12_GLOBAL__N_116load_team_lineup*)

and after each named namespace or class it ran in. A line so holds the
function in any of those scopes, of either linkage, with any parameters or
template arguments, in every copy the optimiser makes of it (.part.0,
.constprop.0, .isra.0, .lto_priv.0); a _ZZ line holds the code of its
lambdas and local classes, a .text.unlikely line its cold parts (.cold),
and a comment records the function the line was made from and its source
file. (Each pattern
is a literal start and a *, which the linker tries at the cost of a
comparison: a pattern with a * before the name would cost the link half
a minute.) The library's code, and constructors, destructors and
operators, go by their whole names: no change of a function of ours
changes them. So only a renamed or removed function leaves a line that
names nothing, and the list wants making again only for the start's
figure: a function the list does not name stays where it was, and an old
list loses the gain little by little (tools/footprint.py says when that has
come to matter). Needs valgrind and Xvfb; the game runs some fifty times
slower under callgrind, and its match must reach open play there, so a run
takes about ten minutes (on a loaded machine the match gets less far: give
it longer with --match-seconds).

    tools/first-code.py --check --program build/release/kob99

fails when a line names a function the program does not define in any
form, neither as code (its symbols, any copy) nor folded into its callers
(an entry of its debug information is named so: the name whole, not the
end of a longer one), and says how to mend each such line: the line to
delete, or, where the program plainly holds the function under a new name
(near the old, with the scope and parameters the line's comment records,
in its source file where several are, and clearly the nearest), the line
to put in its place. A new name is looked for among the functions the
program holds as code and those it folded into their callers alike, so
that the release build and the tests' build give the same mend. A line
written by hand that names a function of ours by its whole compiler name,
or with a length that is not its name's, is mended the same way. A line
whose function the program defines only in a named scope the line does
not name is noted, with the line that places it, and fails nothing. The release build runs this check
after each link of the game with --warn (a warning, and the build goes on),
and the test suite runs it on its own build of the game; neither says
anything of a list the program holds.

    tools/first-code.py --line NAME

prints the list's line for a function of that name (a renamed function's
new line).
"""
import argparse
import difflib
import fnmatch
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
FIRST_PICTURE = "first picture shown at "
SCREEN = "screen: "
CONTROLLERS = "controller_setup"  # the first menu, by its picture
PAUSE_MENU = "demosplash"
# Under callgrind: how long a screen a press asks for may take to come (the
# match's loading, the pause menu after a cut or a fade), and how long the
# pause menu stands before the match's record is taken.
SCREEN_LIMIT_S, PAUSE_STAND_S = 600, 60
CALL_RE = re.compile(r"(c?ob|c?fn)=\((\d+)\)(?: (.*))?$")
SECTION_NAME_RE = re.compile(r"^[A-Za-z0-9_.$]+$")
SHF_COMPRESSED, ELFCOMPRESS_ZLIB = 0x800, 1
OPEN_PLAY = "contest_centre_bounce"  # runs first at the match's first centre bounce


def ran_functions(path, program_name):
    """The program's own functions with cost in a callgrind file, by first appearance."""
    objects, functions, current, seen = {}, {}, None, []
    with open(path, errors="replace") as f:
        for line in f:
            m = CALL_RE.match(line.rstrip("\n"))
            if not m:
                continue
            kind, number, name = m.groups()
            table = objects if kind.endswith("ob") else functions
            if name:
                table[number] = name
            if kind == "ob":
                current = objects[number]
            # valgrind may name no object for the program's code once it
            # is laid out here ("???"): its names are still the program's.
            elif kind == "fn" and current and os.path.basename(current) in (program_name, "???"):
                if functions[number] not in seen:
                    seen.append(functions[number])
    return seen


def symbols_by_address(program):
    """Every code symbol's name, and the names that share its address."""
    at, names = {}, {}
    for address, name in code_symbols(program):
        at[name] = address
        names.setdefault(address, []).append(name)
    return {name: names[address] for name, address in at.items()}


def code_symbols(program):
    """(address, name) of every code symbol the program defines."""
    out = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW" and SECTION_NAME_RE.match(fields[2]):
            found.append((fields[0], fields[2]))
    return found


# The names the optimiser gives its copies of a function: each ends in one
# or more of these, after the function's own name.
COPY_SUFFIX_RE = re.compile(r"(\.(constprop|isra|part|lto_priv|localalias|cold)(\.\d+)?)+$")
# Functions the compiler makes of no source function of that name: the
# static constructors and destructors (the link-time optimiser merges a
# program's into "_sub_I_65535_0.0") and the start-up's own.
COMPILER_FUNCTION_RE = re.compile(r"^((_GLOBAL_)?_sub_[ID]_|__tcf_|_GLOBAL__|__do_global|_init$|_fini$|_start$|"
                                  r"frame_dummy$|register_tm_clones$|deregister_tm_clones$)")
IDENTIFIER_RE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")

# --- The compiler's names (the Itanium C++ ABI's mangling), read as far as
# a function's own name, the function a lambda belongs to, and whether it is
# the library's.


class Unread(Exception):
    """A mangled name this reader does not follow."""


DIGITS_RE = re.compile(r"\d+")
NUMBER_RE = re.compile(r"[0-9A-Z]*_")  # a substitution's, template parameter's or array's number, and its _
VALUE_RE = re.compile(r"n?[0-9a-z.]*E")  # a literal's value (hexadecimal for a floating one), and its E
STD_ABBREVIATIONS = ("St", "Sa", "Sb", "Ss", "Si", "So", "Sd")
LIBRARY_SCOPES = ("__gnu_cxx", "__cxxabiv1", "__gnu_debug")


class Token:
    __slots__ = ("kind", "text", "end")

    def __init__(self, kind, text, end):
        self.kind, self.text, self.end = kind, text, end


def after(pattern, s, i):
    m = pattern.match(s, i)
    if not m:
        raise Unread(s)
    return m.end()


def token(s, i, in_name=False):
    """The token of a mangled name at i, and where it ends. Kinds: "name" (a
    source name; text is the identifier), "open" (begins a group an E
    closes; text says which), "close", "ctor", "dtor", "lower" (a lower-case
    letter: a built-in type, or half of an operator's name), "other". In a
    name (in_name) an L before a source name marks internal linkage; in a
    type, a literal."""
    if i >= len(s):
        raise Unread(s)
    c, two = s[i], s[i:i + 2]
    if c.isdigit():
        j = after(DIGITS_RE, s, i)
        n = int(s[i:j])
        if n == 0 or j + n > len(s):
            raise Unread(s)
        return Token("name", s[j:j + n], j + n)
    if c == "S":
        if two in STD_ABBREVIATIONS:
            return Token("other", two, i + 2)
        return Token("other", c, after(NUMBER_RE, s, i + 1))
    if c in "TA":
        return Token("other", c, after(NUMBER_RE, s, i + 1))
    if c == "L":
        following = s[i + 1:i + 2]
        if following.isdigit():
            if in_name:
                return Token("other", c, i + 1)
            return Token("other", "literal", after(VALUE_RE, s, token(s, i + 1).end))
        if s.startswith("L_Z", i):
            return Token("open", c, i + 3)
        if following.islower():
            return Token("other", "literal", after(VALUE_RE, s, i + 2))
        if following == "D":
            return Token("other", "literal", after(VALUE_RE, s, i + 3))
        raise Unread(s)
    if c == "C" and s[i + 1:i + 2] in ("1", "2", "3", "4", "5"):
        return Token("ctor", two, i + 2)
    if c == "D":
        following = s[i + 1:i + 2]
        if following in ("0", "1", "2", "4", "5"):
            return Token("dtor", two, i + 2)
        if following in ("t", "T", "C", "x", "w"):
            return Token("open", two, i + 2)
        if following == "v":
            return Token("other", two, after(NUMBER_RE, s, i + 2))
        return Token("other", two, i + 2)
    if two == "Ul":
        return Token("open", two, i + 2)  # a lambda: its parameters, E, its number
    if two == "Ut":
        return Token("other", two, after(NUMBER_RE, s, i + 2))
    if two == "fp":
        j = i + 2
        while j < len(s) and s[j] in "rVK":
            j += 1
        return Token("other", two, after(NUMBER_RE, s, j))
    if c in "INJXFZ":
        return Token("open", c, i + 1)
    if c == "E":
        return Token("close", c, i + 1)
    if c == "_":
        if two == "__":
            return Token("other", c, after(NUMBER_RE, s, i + 2))
        return Token("other", c, after(DIGITS_RE, s, i + 1))
    if c.islower():
        return Token("lower", c, i + 1)
    return Token("other", c, i + 1)


def close_group(s, i, opener):
    """The index after the E that closes the group opener began (i is just
    inside it)."""
    groups = [opener]
    while groups:
        t = token(s, i, groups[-1] == "N")
        i = t.end
        if t.kind == "open":
            groups.append(t.text)
        elif t.kind == "close" and groups.pop() == "Ul":
            i = after(NUMBER_RE, s, i)
    return i


def name_parts(s, i):
    """The parts of the name at i: its scopes and its own name, as tokens (a
    group of template arguments as one "args" token, a lambda's type as
    "closure", an operator's name as "operator"). A local name gives one
    "local" token whose text is the parts of the function it is local to."""
    t = token(s, i, True)
    if t.kind == "open" and t.text == "Z":
        return [Token("local", name_parts(s, t.end), 0)]
    parts = []
    if t.kind == "open" and t.text == "N":
        i = t.end
        while s[i] in "rVKRO":
            i += 1
        while True:
            t = token(s, i, True)
            if t.kind == "close":
                return parts
            i = add_part(s, t, parts)
    if t.kind == "other" and t.text == "L":
        t = token(s, t.end, True)
    add_part(s, t, parts)
    return parts


def add_part(s, t, parts):
    """Adds the part of a name t begins to parts; the index after it."""
    if t.kind == "open" and t.text in ("I", "Ul"):
        parts.append(Token("args" if t.text == "I" else "closure", "", 0))
        return close_group(s, t.end, t.text)
    if t.kind == "other" and t.text == "L":
        return t.end
    if t.kind == "lower":
        if s.startswith("cv", t.end - 1):
            raise Unread(s)  # a conversion operator: its type follows
        parts.append(Token("operator", s[t.end - 1:t.end + 1], 0))
        return t.end + 1
    if t.kind in ("open", "close"):
        raise Unread(s)
    parts.append(t)
    return t.end


def outermost(parts):
    """The parts of the function a local name belongs to, however deep."""
    while parts and parts[0].kind == "local":
        parts = parts[0].text
    return parts


def library_parts(parts):
    first = parts[0] if parts else None
    return first is not None and (first.kind == "other" and first.text in STD_ABBREVIATIONS or
                                  first.kind == "name" and first.text in LIBRARY_SCOPES)


def own_part(parts):
    """The token of the function's own identifier, or None (a constructor,
    destructor, operator or lambda)."""
    named = [p for p in parts if p.kind != "args"]
    return named[-1] if named and named[-1].kind == "name" else None


def ours_in_library_name(mangled):
    """The function of ours a lambda or local class in a library function's
    template arguments belongs to (std::sort's helpers for a lambda of
    ours, say), or None."""
    i = 2
    while i < len(mangled):
        t = token(mangled, i)
        if t.kind == "open" and t.text == "Z":
            parts = outermost(name_parts(mangled, t.end))
            if parts and not library_parts(parts) and own_part(parts):
                return own_part(parts).text
        i = t.end
    return None


def code_of(symbol):
    """What a code symbol is: ("c", name) for a function of C linkage;
    ("name", identifier, scope) for a function of ours, and ("lambdas",
    identifier, scope) for the code of its lambdas and local classes, where
    scope is the named namespace or class its name is written in (its
    mangled start), or "" for the global scope, a static or the anonymous
    namespace; ("library", identifier or None) for the library's code, with
    the function of ours whose lambda it was made for; ("whole",) for a
    constructor, destructor or operator, and ("compiler",) for the
    compiler's own."""
    base = COPY_SUFFIX_RE.sub("", symbol)
    if not base.startswith("_Z"):
        if IDENTIFIER_RE.match(base) and not COMPILER_FUNCTION_RE.match(base):
            return ("c", base)
        return ("compiler",)
    try:
        parts = name_parts(base, 2)
        local = bool(parts) and parts[0].kind == "local"
        parts = outermost(parts)
        if library_parts(parts):
            return ("library", ours_in_library_name(base) if "Z" in base[2:] else None)
        own = own_part(parts)
        if not own:
            return ("whole",)
        written = "%d%s" % (len(own.text), own.text)
        start = base[:own.end - len(written)]
        for generic in GENERIC_SCOPES:
            if start == ("_ZZ" if local else "_Z") + generic:
                return ("lambdas" if local else "name", own.text, "")
        scope = re.sub(r"^_ZZ?N[rVKRO]*", "", start)
        return ("lambdas" if local else "name", own.text, scope)
    except (Unread, IndexError):
        return ("whole",)


def function_name(symbol):
    """The name of the function of ours a symbol is code of: its own, or, for
    a lambda or local class, and the library's code made for one, that of
    the function they belong to; else None."""
    code = code_of(symbol)
    return code[1] if code[0] in ("c", "name", "lambdas", "library") else None


def is_cold(symbol):
    """A function's cold part, which -ffunction-sections puts in .text.unlikely.<function>."""
    copies = COPY_SUFFIX_RE.search(symbol)
    return copies is not None and copies.group().endswith(".cold")


def section_of(symbol):
    """The input section -ffunction-sections gives a symbol's code."""
    if is_cold(symbol):
        return ".text.unlikely." + symbol[:-len(".cold")]
    return ".text." + symbol


# --- The list's lines. A function of ours is named by its own identifier as
# the compiler writes it, its length and then the name, after the starts of
# the names it may have in the global scope, as a static, or in the
# anonymous namespace (each pattern a literal start and *, which the linker
# matches at the cost of a comparison), and after each named scope it was
# found in.

GENERIC_SCOPES = ("", "L", "N12_GLOBAL__N_1")


class Line:
    """A line of the list that names a function: by its name ("name" for the
    function, "lambdas" for its lambdas' code, "c" for a C name), or by its
    whole compiler name ("whole")."""

    def __init__(self, number, text, kind, name, cold, patterns, length=None):
        self.number, self.text, self.kind, self.name, self.cold = number, text, kind, name, cold
        self.patterns = patterns
        self.length = length  # the length a "name" or "lambdas" line writes before the name


NAMED_RE = re.compile(r"^\.text\.(unlikely\.)?_Z(Z?)(\d+)([A-Za-z_][A-Za-z0-9_]*)\*$")
WHOLE_RE = re.compile(r"^\.text\.(unlikely\.)?([A-Za-z0-9_$][A-Za-z0-9_.$]*)$")
COMMENT_RE = re.compile(r"/\*.*?\*/", re.S)
# An input section description: "*(...)", "file:*(...)", "KEEP(*(...))"
# and the like: the patterns between its innermost parentheses.
DESCRIPTION_RE = re.compile(r"\(([^()]*)\)")
# The compiler's own sections, which no one function gives.
COMPILER_SECTIONS = {"startup", "unlikely", "hot", "exit"}


def line_for(name, cold=False, lambdas=False, scopes=(), made_from=None, c_name=False):
    """The list's line for the function named (its cold parts, with cold;
    its lambdas' code, with lambdas), in every named scope given too; its
    comment, what it was made from."""
    prefix = ".text.unlikely." if cold else ".text."
    if c_name:
        patterns = [prefix + name, prefix + name + ".*"]
    else:
        written = "%d%s" % (len(name), name)
        start = "_ZZ" if lambdas else "_Z"
        patterns = ["%s%s%s%s*" % (prefix, start, scope, written) for scope in GENERIC_SCOPES]
        for scope in scopes:
            patterns += ["%s%sN%s%s*" % (prefix, start, qualifier + scope, written) for qualifier in ("", "K")]
    comment = "  /* %s */" % made_from.replace("*/", "* /") if made_from else ""
    return "    *(%s)%s" % (" ".join(patterns), comment)


def whole_line(symbol):
    section = section_of(COPY_SUFFIX_RE.sub("", symbol) + (".cold" if is_cold(symbol) else ""))
    return "    *(%s %s.*)" % (section, section)


def read_list(path):
    """The lines of a list that name functions, in order."""
    with open(path) as f:
        text = f.read()
    # Comments out, their line breaks kept, so that each line keeps its number.
    text = COMMENT_RE.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), text)
    with open(path) as f:
        originals = f.read().split("\n")
    lines = []
    for number, line in enumerate(text.split("\n"), 1):
        for description in DESCRIPTION_RE.findall(line):
            patterns = description.split()
            named = NAMED_RE.match(patterns[0]) if patterns else None
            if named:
                lines.append(Line(number, originals[number - 1].strip(), "lambdas" if named.group(2) else "name",
                                  named.group(4), bool(named.group(1)), patterns, int(named.group(3))))
                continue
            for pattern in patterns:
                m = WHOLE_RE.match(pattern)
                if not m or m.group(2).split(".")[0] in COMPILER_SECTIONS:
                    continue
                name = m.group(2)
                kind = "whole" if name.startswith("_Z") else "c"
                if kind == "whole" or IDENTIFIER_RE.match(name) and not COMPILER_FUNCTION_RE.match(name):
                    lines.append(Line(number, originals[number - 1].strip(), kind, name, bool(m.group(1)), patterns))
    return lines
def sections_of(program, wanted):
    """The contents of the named sections of a 64-bit ELF program (a section
    compressed with zlib unpacked); a section it lacks is empty."""
    found = {name: b"" for name in wanted}
    with open(program, "rb") as f:
        def read(offset, size):
            f.seek(offset)
            return f.read(size)
        header = read(0, 64)
        if header[:5] != b"\x7fELF\x02":
            return found
        table, entry_size, count, names_index = struct.unpack_from("<QxxxxxxxxxxHHH", header, 0x28)
        headers = [struct.unpack_from("<IIQQQQ", read(table + i * entry_size, entry_size)) for i in range(count)]
        names = read(headers[names_index][4], headers[names_index][5])
        for name_at, _, flags, _, offset, size in headers:
            name = names[name_at:names.index(b"\0", name_at)].decode(errors="replace")
            if name not in wanted:
                continue
            body = read(offset, size)
            if flags & SHF_COMPRESSED:
                kind = struct.unpack_from("<I", body)[0]
                body = zlib.decompress(body[24:]) if kind == ELFCOMPRESS_ZLIB else b""
            found[name] = body
    return found


# --- The debug information (DWARF 2 to 5, as GCC writes it): the names its
# entries give, and of the functions among them their compiler names and
# the files they are written in.

DW_TAG_COMPILE_UNIT, DW_TAG_PARTIAL_UNIT, DW_TAG_SUBPROGRAM = 0x11, 0x3C, 0x2E
DW_AT_NAME, DW_AT_STMT_LIST, DW_AT_DECL_FILE = 0x03, 0x10, 0x3A
DW_AT_LINKAGE_NAMES, DW_AT_ORIGINS = (0x6E, 0x2007), (0x47, 0x31)  # the declaration a definition completes, and the abstract origin
DW_FORM_STRING, DW_FORM_STRP, DW_FORM_LINE_STRP, DW_FORM_INDIRECT, DW_FORM_IMPLICIT_CONST = 0x08, 0x0E, 0x1F, 0x16, 0x21
DW_FORM_REF_ADDR, DW_FORM_UNIT_REFS = 0x10, (0x11, 0x12, 0x13, 0x14, 0x15)
# The bytes of each form's value: a number, "address" or "offset" (the
# unit's sizes), "leb" (a LEB128 number), "block" (its length before it, in
# as many bytes as given, 0 for a LEB128), or "string" (up to its NUL).
FORM_SIZES = {0x01: "address", 0x03: ("block", 2), 0x04: ("block", 4), 0x05: 2, 0x06: 4, 0x07: 8,
              DW_FORM_STRING: "string", 0x09: ("block", 0), 0x0A: ("block", 1), 0x0B: 1, 0x0C: 1, 0x0D: "leb",
              DW_FORM_STRP: "offset", 0x0F: "leb", DW_FORM_REF_ADDR: "offset", 0x11: 1, 0x12: 2, 0x13: 4, 0x14: 8,
              0x15: "leb", 0x17: "offset", 0x18: ("block", 0), 0x19: 0, 0x1A: "leb", 0x1B: "leb", 0x1C: 4,
              0x1D: "offset", 0x1E: 16, DW_FORM_LINE_STRP: "offset", 0x20: 8, DW_FORM_IMPLICIT_CONST: 0,
              0x22: "leb", 0x23: "leb", 0x24: 8, 0x25: 1, 0x26: 2, 0x27: 3, 0x28: 4, 0x29: 1, 0x2A: 2, 0x2B: 3,
              0x2C: 4, 0x1F01: "leb", 0x1F02: "leb", 0x1F20: "offset", 0x1F21: "offset"}
# A step of an entry's reading: skip bytes, a LEB128 number or a block; or
# take a value (a name, inline or by its offset in .debug_str; a number of
# so many bytes or a LEB128 one; the abbreviation's own constant) into the
# field the step names.
SKIP, SKIP_LEB, SKIP_BLOCK, INLINE_NAME, STRING_NAME, NUMBER, NUMBER_LEB, CONSTANT = range(8)
NAME, LINKAGE_NAME, FILE, ORIGIN, UNIT_ORIGIN, LINES = range(1, 7)  # UNIT_ORIGIN: counted from the unit's start
DW_LNCT_PATH, DW_LNCT_DIRECTORY_INDEX = 1, 2


def leb128(data, i):
    """The unsigned LEB128 number at i, and where it ends."""
    value = shift = 0
    while True:
        byte = data[i]
        i += 1
        value |= (byte & 0x7F) << shift
        if byte < 0x80:
            return value, i
        shift += 7


class DebugInformation:
    """The names the function entries of a program's debug information
    give, each its whole string, with the file each function is written in
    and, for one of external linkage, its compiler name. A function the
    optimiser folded into all its callers keeps its entry there (a
    template's name with its arguments after it), so a build that folds it
    and one that keeps its code know it alike. The linker may keep a string
    only as the end of a longer one ("throw_in" as the end of
    "contest_throw_in"), and a variable, parameter, member or enumerator may
    share a function's name: a name counts only where a function's entry
    names it whole."""

    def __init__(self, program):
        self.sections = sections_of(program, (".debug_str", ".debug_info", ".debug_abbrev", ".debug_line",
                                              ".debug_line_str"))
        self.strings = b"\0" + self.sections[".debug_str"]  # a NUL before each string, the first's too
        self.entries_read = False

    def present(self):
        return bool(self.sections[".debug_info"])

    def names_function(self, name):
        """Whether a function's entry is named so (its declaration, its
        definition, or the abstract entry its inlined copies refer to): a
        variable, parameter, member or enumerator of the name is no
        function."""
        self.read_entries()
        written = name.encode()
        for end in (b"\0", b"<"):
            at = self.strings.find(written + end)
            while at >= 0:
                if at - 1 in self.function_named_at:
                    return True
                at = self.strings.find(written + end, at + 1)
        return any(text == written or text.startswith(written + b"<") for text in self.function_inline_names)

    def string(self, reference):
        if isinstance(reference, bytes):
            return reference.decode(errors="replace")
        return self.strings[reference + 1:self.strings.index(b"\0", reference + 1)].decode(errors="replace")

    def functions(self):
        """Each function's name (a template's without its arguments): the
        (source file, compiler name) of each function of that name written
        in the source tree (the file as a path within it; the compiler name
        None for one of internal linkage, which has none there)."""
        self.read_entries()
        if self.found is not None:
            return self.found
        self.found = {}
        for at in self.subprograms:
            fields, seen = {}, set()
            while at in self.subprograms and at not in seen:  # the entry, then the one it completes
                seen.add(at)
                entry = self.subprograms[at]
                for field in (NAME, LINKAGE_NAME, FILE):
                    if field in entry and field not in fields:
                        fields[field] = entry[field] if field != FILE else (entry[FILE], entry["unit"])
                at = entry.get(ORIGIN)
            if NAME not in fields or FILE not in fields:
                continue
            source = self.file(*fields[FILE])
            if source:
                linkage = self.string(fields[LINKAGE_NAME]) if LINKAGE_NAME in fields else None
                self.found.setdefault(self.string(fields[NAME]).split("<")[0], set()).add((source, linkage))
        return self.found

    def file(self, index, unit):
        """The file of that number in the unit's line table, as a path within
        the source tree; None outside it."""
        files = self.unit_files[unit]
        if files is None and unit in self.unit_lines:
            try:
                files = self.line_table_files(self.unit_lines[unit])
            except (IndexError, KeyError, ValueError, struct.error):
                files = []
            self.unit_files[unit] = files
        if not files or index >= len(files) or not files[index]:
            return None
        m = TREE_FOLDERS_RE.search(os.path.normpath(files[index]))
        return m.group(1) if m else None

    def line_table_files(self, at):
        """The file names of the line table at that offset, by their
        numbers (from 1 before DWARF 5, whose numbers start at 0)."""
        data = self.sections[".debug_line"]
        length, offset_size, i = struct.unpack_from("<I", data, at)[0], 4, at + 4
        if length == 0xFFFFFFFF:
            offset_size, i = 8, at + 12
        version = struct.unpack_from("<H", data, i)[0]
        i += 2 + (2 if version >= 5 else 0) + offset_size + (2 if version >= 4 else 1) + 3
        opcode_base = data[i]
        i += opcode_base  # the opcode base and the lengths of the standard opcodes
        if version < 5:
            directories = [""]
            while data[i]:
                stop = data.index(b"\0", i)
                directories.append(data[i:stop].decode(errors="replace"))
                i = stop + 1
            i += 1
            files = [None]
            while data[i]:
                stop = data.index(b"\0", i)
                name = data[i:stop].decode(errors="replace")
                directory, i = leb128(data, stop + 1)
                _, i = leb128(data, i)
                _, i = leb128(data, i)
                files.append(os.path.join(directories[directory] if directory < len(directories) else "", name))
            return files

        def entries(i):
            count = data[i]
            i += 1
            layout = []
            for _ in range(count):
                content, i = leb128(data, i)
                form, i = leb128(data, i)
                layout.append((content, form))
            number, i = leb128(data, i)
            found = []
            for _ in range(number):
                values = {}
                for content, form in layout:
                    if form == DW_FORM_STRING:
                        stop = data.index(b"\0", i)
                        value, i = data[i:stop].decode(errors="replace"), stop + 1
                    elif form in (DW_FORM_LINE_STRP, DW_FORM_STRP):
                        strings = self.sections[".debug_line_str" if form == DW_FORM_LINE_STRP else ".debug_str"]
                        start = int.from_bytes(data[i:i + offset_size], "little")
                        value, i = strings[start:strings.index(b"\0", start)].decode(errors="replace"), i + offset_size
                    elif form in (0x0F, 0x15):
                        value, i = leb128(data, i)
                    elif isinstance(FORM_SIZES.get(form), int):
                        size = FORM_SIZES[form]
                        value, i = int.from_bytes(data[i:i + size], "little"), i + size
                    elif form == 0x09:
                        size, i = leb128(data, i)
                        value, i = None, i + size
                    else:
                        raise ValueError("form 0x%x" % form)
                    values[content] = value
                found.append(values)
            return found, i

        directories, i = entries(i)
        files, i = entries(i)
        names = [d.get(DW_LNCT_PATH, "") for d in directories]
        return [os.path.join(names[f.get(DW_LNCT_DIRECTORY_INDEX, 0)] if f.get(DW_LNCT_DIRECTORY_INDEX, 0) < len(names)
                             else "", f.get(DW_LNCT_PATH, "")) for f in files]

    def steps(self, abbreviations, at, offset_size, address_size, known):
        """The abbreviation table at that offset: for each code, whether the
        entry is a function's, and the steps of its reading."""
        key = (at, offset_size, address_size)
        if key in known:
            return known[key]
        table, data, i = {}, abbreviations, at
        while True:
            code, i = leb128(data, i)
            if code == 0:
                break
            tag, i = leb128(data, i)
            i += 1  # whether it has children: the reading goes on to them either way
            function, unit = tag == DW_TAG_SUBPROGRAM, tag in (DW_TAG_COMPILE_UNIT, DW_TAG_PARTIAL_UNIT)
            steps = []
            while True:
                attribute, i = leb128(data, i)
                form, i = leb128(data, i)
                constant = None
                if form == DW_FORM_IMPLICIT_CONST:
                    constant, i = leb128(data, i)
                if attribute == 0 and form == 0:
                    break
                size = FORM_SIZES.get(form)
                if size is None:
                    raise Unread("form 0x%x" % form)
                n = offset_size if size == "offset" else address_size if size == "address" else size
                field = 0
                if function and attribute == DW_AT_NAME:
                    field = NAME
                elif function and attribute in DW_AT_LINKAGE_NAMES:
                    field = LINKAGE_NAME
                elif function and attribute == DW_AT_DECL_FILE:
                    field = FILE
                elif function and attribute in DW_AT_ORIGINS and form in (DW_FORM_REF_ADDR,) + DW_FORM_UNIT_REFS:
                    field = ORIGIN if form == DW_FORM_REF_ADDR else UNIT_ORIGIN
                elif unit and attribute == DW_AT_STMT_LIST:
                    field = LINES
                if form == DW_FORM_STRING:
                    steps.append((INLINE_NAME, field if field in (NAME, LINKAGE_NAME) else 0))
                elif form == DW_FORM_STRP and field in (NAME, LINKAGE_NAME):
                    steps.append((STRING_NAME, field))
                elif field in (FILE, ORIGIN, UNIT_ORIGIN, LINES) and form == DW_FORM_IMPLICIT_CONST:
                    steps.append((CONSTANT, (field, constant)))
                elif field in (FILE, ORIGIN, UNIT_ORIGIN, LINES) and size == "leb":
                    steps.append((NUMBER_LEB, field))
                elif field in (FILE, ORIGIN, UNIT_ORIGIN, LINES) and isinstance(n, int):
                    steps.append((NUMBER, (field, n)))
                elif size == "leb":
                    steps.append((SKIP_LEB, 0))
                elif isinstance(size, tuple):
                    steps.append((SKIP_BLOCK, size[1]))
                elif steps and steps[-1][0] == SKIP:
                    steps[-1] = (SKIP, steps[-1][1] + n)
                elif n:
                    steps.append((SKIP, n))
            table[code] = (function, unit, steps)
        known[key] = table
        return table

    def read_entries(self):
        if self.entries_read:
            return
        self.entries_read = True
        self.function_named_at, self.function_inline_names, self.subprograms = set(), set(), {}
        self.unit_lines, self.unit_files, self.found = {}, [], None
        info, abbreviations = self.sections[".debug_info"], self.sections[".debug_abbrev"]
        known, unit = {}, 0
        while unit + 12 <= len(info):
            length, offset_size, header = struct.unpack_from("<I", info, unit)[0], 4, 4
            if length == 0xFFFFFFFF:
                length, offset_size, header = struct.unpack_from("<Q", info, unit + 4)[0], 8, 12
            end, i = unit + header + length, unit + header
            version = struct.unpack_from("<H", info, i)[0]
            i += 2
            if version >= 5:
                kind, address_size = info[i], info[i + 1]
                at = int.from_bytes(info[i + 2:i + 2 + offset_size], "little")
                i += 2 + offset_size + (8 + offset_size if kind in (2, 6) else 8 if kind in (4, 5) else 0)
            else:
                at, address_size = int.from_bytes(info[i:i + offset_size], "little"), info[i + offset_size]
                i += offset_size + 1
            self.unit_files.append(None)
            try:
                table = self.steps(abbreviations, at, offset_size, address_size, known)
                self.read_unit(info, unit, i, min(end, len(info)), table, offset_size, len(self.unit_files) - 1)
            except (Unread, IndexError, KeyError, ValueError):
                pass  # what the unit named before a form this reader does not follow counts
            unit = end

    def read_unit(self, info, unit, i, end, table, offset_size, number):
        named_at, inline_names, subprograms = self.function_named_at, self.function_inline_names, self.subprograms
        while i < end:
            entry_at = i
            code, i = leb128(info, i)
            if code == 0:
                continue
            function, unit_entry, steps = table[code]
            fields = {}
            for step, value in steps:
                if step == SKIP:
                    i += value
                elif step == STRING_NAME:
                    fields[value] = int.from_bytes(info[i:i + offset_size], "little")
                    i += offset_size
                elif step == SKIP_LEB:
                    while info[i] & 0x80:
                        i += 1
                    i += 1
                elif step == INLINE_NAME:
                    stop = info.index(b"\0", i)
                    if value:
                        fields[value] = info[i:stop]
                    i = stop + 1
                elif step == SKIP_BLOCK:
                    if value == 0:
                        size, i = leb128(info, i)
                    else:
                        size, i = int.from_bytes(info[i:i + value], "little"), i + value
                    i += size
                elif step == NUMBER:
                    field, size = value
                    fields[field] = int.from_bytes(info[i:i + size], "little")
                    i += size
                elif step == NUMBER_LEB:
                    fields[value], i = leb128(info, i)
                else:
                    fields[value[0]] = value[1]
            if function:
                if NAME in fields:
                    name = fields[NAME]
                    (inline_names if isinstance(name, bytes) else named_at).add(name)
                if UNIT_ORIGIN in fields:
                    fields[ORIGIN] = unit + fields.pop(UNIT_ORIGIN)
                fields["unit"] = number
                subprograms[entry_at] = fields
            elif unit_entry and LINES in fields:
                self.unit_lines[number] = fields[LINES]


# A renamed function's new name: as near the old as difflib's ratio says,
# and, among several, one that takes at most this part of the edits the
# next takes (init_kick_out_slots, one edit from init_kickout_slots, beside
# init_kickout_slots_all, four).
PLAIN_NAME_NEARNESS, PLAIN_NAME_EDITS = 0.6, 0.5
STRING = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"
DEFAULT_ALLOCATOR_RE = re.compile(r", std::allocator<(?:[^<>]|<[^<>]*>)*> >")


def signatures(symbols):
    """Each symbol's function as a person reads it (c++filt, the library's
    default template arguments left out), without the optimiser's copy
    names."""
    bases = [COPY_SUFFIX_RE.sub("", symbol) for symbol in symbols]
    run = subprocess.run(["c++filt"], input="\n".join(bases) + "\n", capture_output=True, text=True, check=True)
    found = {}
    for symbol, text in zip(symbols, run.stdout.splitlines()):
        text = text.replace(STRING, "std::string")
        shorter = DEFAULT_ALLOCATOR_RE.sub(">", text)
        while shorter != text:
            text, shorter = shorter, DEFAULT_ALLOCATOR_RE.sub(">", shorter)
        found[symbol] = text
    return found


def without_name(signature, name):
    """A signature with the function's own name taken out: two functions
    alike in it differ only by name."""
    return re.sub(r"(?<![A-Za-z0-9_])%s(?![A-Za-z0-9_])" % re.escape(name), "@", signature, count=1)


def comment_of(text):
    m = re.search(r"/\*\s*(.*?)\s*\*/", text)
    return m.group(1) if m else None


RECORDED_RE = re.compile(r"^(\S+\.\w+): (.*)$")


def recorded_in(text):
    """The source file and the signature a line's comment records (either
    may be None)."""
    comment = comment_of(text)
    m = RECORDED_RE.match(comment or "")
    return (m.group(1), m.group(2)) if m else (None, comment)


def recorded(source, signature):
    """A line's comment: the function it was made from, and its source file."""
    return "%s: %s" % (source, signature) if source and signature else signature


# The top folders of the source tree, where a path's own part begins; and
# where in a function's code its source file is looked for.
SOURCE_SAMPLE_OFFSETS = (0, 16, 32, 64, 128, 256)
TREE_FOLDERS_RE = re.compile(r"(?:^|/)((?:src|tests|tools|bench)/.*)$")


def source_files(program, symbols):
    """The source file of each symbol's function, as a path within the
    source tree (its folders before src/, tests/, tools/ or bench/ left
    out, as a build through the compiler cache may give another tree's):
    the outermost function of the code a little way in, where the
    optimiser's own first instructions and those of a function inlined
    there are passed."""
    if not symbols:
        return {}
    out = subprocess.run(["nm", "-S", "--defined-only", program], capture_output=True, text=True, check=True).stdout
    extent = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[3] in symbols:
            extent.setdefault(fields[3], (int(fields[0], 16), int(fields[1], 16)))
    asked = [(symbol, start + offset) for symbol, (start, size) in extent.items()
             for offset in SOURCE_SAMPLE_OFFSETS if offset < max(size, 1)]
    run = subprocess.run(["addr2line", "-a", "-i", "-e", program] + ["0x%x" % address for _, address in asked],
                         capture_output=True, text=True)
    # For each address asked: the address, then a line for each function
    # inlined there and the outermost last.
    places = []
    for line in run.stdout.splitlines():
        if line.startswith("0x"):
            places.append(None)
        elif places:
            places[-1] = line
    files = {}
    for (symbol, _), place in zip(asked, places):
        if symbol in files or not place:
            continue
        path = os.path.normpath(place.rsplit(":", 1)[0])
        if path.startswith(TOP + os.sep):
            path = os.path.relpath(path, TOP)
        m = TREE_FOLDERS_RE.search(path)
        if m:
            files[symbol] = m.group(1)
    return files


def scopes_in(line):
    """The named scopes a line's patterns name the function in."""
    scopes = []
    for pattern in line.patterns:
        m = re.match(r"^\.text\.(?:unlikely\.)?_ZZ?N(K?)(.*)%d%s\*$" % (len(line.name), re.escape(line.name)), pattern)
        if m and not m.group(1) and m.group(2) != GENERIC_SCOPES[2][1:]:
            scopes.append(m.group(2))
    return scopes


class Program:
    """What a program holds: its code symbols, by the function of ours each
    is code of; and, read when asked, its debug information."""

    def __init__(self, path):
        self.path = path
        self.address = {}
        for address, name in code_symbols(path):
            self.address.setdefault(name, address)
        self.symbols = list(self.address)
        self.by_name = {}
        for symbol in self.symbols:
            name = function_name(symbol)
            if name:
                self.by_name.setdefault(name, []).append(symbol)
        self.known = {}
        self.debug = self.named = None

    def debug_information(self):
        if self.debug is None:
            self.debug = DebugInformation(self.path)
        return self.debug

    def debug_functions(self):
        """The functions of ours the debug information has, as code or folded
        into their callers, by name: (source file, compiler name or None)
        of each; empty for a program without debug information."""
        if self.named is None:
            self.named = {}
            debug = self.debug_information()
            for name, found in (debug.functions() if debug.present() else {}).items():
                own = {(source, symbol) for source, symbol in found
                       if (code_of(symbol)[:2] == ("name", name) if symbol else IDENTIFIER_RE.match(name))}
                if own:
                    self.named[name] = sorted(own, key=lambda function: (function[0], function[1] or ""))
        return self.named

    def names(self):
        """Every function name of ours the program holds: those its debug
        information has, or without it, those it has code of. A build that
        folds a function and one that keeps its code know the same names."""
        return set(self.debug_functions()) or set(self.by_name)

    def compiler_names(self, name):
        """The function's code symbols and the compiler names its debug
        information gives it."""
        code = self.by_name.get(name, [])
        bases = {COPY_SUFFIX_RE.sub("", symbol) for symbol in code}
        return code + sorted({symbol for _, symbol in self.debug_functions().get(name, ())
                              if symbol and symbol not in bases})

    def functions_of(self, name):
        """The functions of that name (not their lambdas): (source file,
        signature) of each, by the debug information where the program has
        one (the signature None for a function of internal linkage, whose
        compiler name it does not give), else by its code."""
        if name not in self.known:
            if self.debug_functions():
                found = self.debug_functions().get(name, [])
                readable = signatures([symbol for _, symbol in found if symbol])
                self.known[name] = [(source, readable[symbol] if symbol else None) for source, symbol in found]
            else:
                own = [symbol for symbol in self.by_name.get(name, []) if code_of(symbol)[0] in ("name", "c")]
                files = source_files(self.path, set(own))
                readable = signatures(own)
                self.known[name] = [(files.get(symbol), readable[symbol]) for symbol in own]
        return self.known[name]

    def holds(self, line):
        """Whether the program has code the line's patterns hold."""
        return any(fnmatch.fnmatchcase(section_of(symbol), pattern)
                   for symbol in self.by_name.get(line.name, []) for pattern in line.patterns)


def edits(a, b):
    """The fewest letters put in, taken out or changed that make a into b."""
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        previous, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (x != y))
    return row[-1]


def plain_new_name(line, program, listed):
    """The one name the function a line names goes by now, where the program
    plainly holds one, as code or folded into its callers: of the names
    near the old that no line names, those alike in scope and parameters
    to the function the line's comment records (all of them, with no
    comment; those whose parameters the program does not say too), and of
    those the ones in its source file, if any are: the only one, or one
    clearly nearer than the rest; else None."""
    near = difflib.get_close_matches(line.name, sorted(name for name in program.names() if name not in listed),
                                     n=8, cutoff=PLAIN_NAME_NEARNESS)
    source, signature = recorded_in(line.text)
    if signature:
        near = [name for name in near
                if any(theirs is None or without_name(theirs, name) == without_name(signature, line.name)
                       for _, theirs in program.functions_of(name))]
    if source:
        near = [name for name in near if any(theirs == source for theirs, _ in program.functions_of(name))] or near
    near.sort(key=lambda name: (edits(line.name, name), name))
    if len(near) == 1 or len(near) > 1 and edits(line.name, near[0]) <= PLAIN_NAME_EDITS * edits(line.name, near[1]):
        return near[0]
    return None


def new_function(line, program, new):
    """The (source file, signature) a renamed function's line records: of
    the functions of its new name, the one in the old's file, if any is;
    with the old signature, the name changed, where the program does not
    say it."""
    source, signature = recorded_in(line.text)
    functions = program.functions_of(new)
    found = ([function for function in functions if function[0] == source] or functions or [(None, None)])[0]
    if found[1] is None and signature:
        found = (found[0], without_name(signature, line.name).replace("@", new, 1))
    return found


def check(program_path, path, warn=False):
    """0 when the program defines every function of ours the list names, in
    any scope, linkage or copy, as code or folded into its callers (a
    function's entry in its debug information names it whole); else 1 (0 with warn), giving each line
    that does not hold and its mend. Notes, without failing, a line whose
    function the program holds only where its patterns do not reach (in
    another named scope)."""
    lines = read_list(path)
    program = Program(program_path)
    c_names = {COPY_SUFFIX_RE.sub("", symbol) for symbol in program.symbols}
    listed = {line.name for line in lines if line.kind != "whole"}
    faults, notes, missing = [], [], []  # faults and notes: (line, what, the line to put in its place or None)
    for line in lines:
        if line.kind == "whole":
            code = code_of(line.name)
            if code[0] in ("name", "lambdas"):
                faults.append((line, "names %s by its whole compiler name, which a change of its scope, linkage "
                                     "or parameters changes" % code[1],
                               line_for(code[1], line.cold, code[0] == "lambdas", [code[2]] if code[2] else [],
                                        comment_of(line.text))))
        elif line.kind != "c" and line.length != len(line.name):
            faults.append((line, "writes %d before %s, whose length is %d" % (line.length, line.name, len(line.name)),
                           line_for(line.name, line.cold, line.kind == "lambdas", scopes_in(line),
                                    comment_of(line.text))))
        elif line.name not in (c_names if line.kind == "c" else program.by_name):
            missing.append(line)
        elif line.kind != "c" and not program.holds(line):
            own = [symbol for symbol in program.by_name[line.name] if code_of(symbol)[0] == line.kind]
            scopes = sorted({code_of(symbol)[2] for symbol in own} - {""})
            if scopes:
                notes.append((line, "%s is now in a scope its line does not name: the line no longer places it"
                              % line.name, line_for(line.name, line.cold, line.kind == "lambdas",
                                                    scopes_in(line) + scopes, comment_of(line.text))))
    debug = program.debug_information() if missing else None
    for line in missing:
        if debug.present() and debug.names_function(line.name):
            continue
        new = plain_new_name(line, program, listed)
        if new:
            function = new_function(line, program, new)
            own = [symbol for symbol in program.compiler_names(new) if code_of(symbol)[0] in ("name", "lambdas")]
            scopes = sorted({code_of(symbol)[2] for symbol in own} - {""})
            faults.append((line, "names %s, which %s defines no more; it is now %s" %
                           (line.name, os.path.basename(program_path), new),
                           line_for(new, line.cold, line.kind == "lambdas", scopes, recorded(*function),
                                    line.kind == "c")))
        else:
            faults.append((line, "names %s, which %s defines no more (in any scope, of any linkage or parameters, "
                                 "nor folded into its callers)" % (line.name, os.path.basename(program_path)), None))
    say = sys.stderr
    for line, what, new in sorted(notes, key=lambda note: note[0].number):
        print("first-code: note: %s:%d: %s\n  to keep it at the head, put in its place:\n%s" %
              (path, line.number, what, new), file=say)
    if not faults:
        if not warn:
            print("first-code: the %d functions %s names are all in %s" % (len(lines), path, program_path))
        return 0
    print("first-code: %s%s has %d line%s to mend for %s:" %
          ("warning: " if warn else "", path, len(faults), "" if len(faults) == 1 else "s", program_path), file=say)
    for line, what, new in sorted(faults, key=lambda fault: fault[0].number):
        print("%s:%d: %s" % (path, line.number, what), file=say)
        if new:
            print("  put in its place:\n%s" % new, file=say)
        else:
            print("  delete the line (for a function renamed, put in its place the line that "
                  "tools/first-code.py --line NEW_NAME prints):\n    %s" % line.text, file=say)
    if debug and not debug.present():
        print("(%s has no debug information: a function the optimiser folded into all its callers counts as "
              "defined no more.)" % program_path, file=say)
    print("The list names each function by its name alone: a change of its linkage, parameters or scope, or of "
          "the optimiser's copies of it, leaves its line as it is. Making the list again under callgrind "
          "(tools/first-code.py --program build/release/kob99, some ten minutes) is for the start's figure only.",
          file=say)
    if warn:
        print("The game is built and plays as before; the test suite fails on these lines.", file=say)
        return 0
    return 1


def list_lines(groups, program_path):
    """For each group of the program's functions (their symbols, in the
    order they first ran), the list's lines: each function's line (its
    lambdas', its cold parts') once, in the first group that ran it,
    naming it in every named scope it ran in; the library's code,
    constructors, destructors and operators by their whole names."""
    aliases = symbols_by_address(program_path)
    entries, at = [], {}  # entries: [group, key, symbol, scopes]
    for number, group in enumerate(groups):
        for function in group:
            # Names callgrind makes for code of no symbol of the program's
            # are not sections.
            for symbol in aliases.get(function, []):
                code, cold = code_of(symbol), is_cold(symbol)
                if code[0] in ("name", "lambdas", "c"):
                    key = (code[0], code[1], cold)
                else:
                    key = ("whole", COPY_SUFFIX_RE.sub("", symbol), cold)
                if key not in at:
                    at[key] = len(entries)
                    entries.append([number, key, symbol, set()])
                if code[0] in ("name", "lambdas") and code[2]:
                    entries[at[key]][3].add(code[2])
    named = [symbol for _, (kind, _, _), symbol, _ in entries if kind == "name"]
    readable = signatures(named)
    files = source_files(program_path, set(named))
    made = [[] for _ in groups]
    for number, (kind, name, cold), symbol, scopes in entries:
        if kind == "whole":
            line = whole_line(symbol)
        else:
            made_from = recorded(files.get(symbol), readable[symbol]) if symbol in readable else None
            line = line_for(name, cold, kind == "lambdas", sorted(scopes), made_from, kind == "c")
        if not any(fnmatch.fnmatchcase(section_of(symbol), pattern)
                   for pattern in DESCRIPTION_RE.findall(line)[0].split()):
            sys.exit("first-code: the line made for %s does not hold it:\n%s" % (symbol, line))
        made[number].append(line)
    return made


def write_list(path, menu_lines, match_lines):
    with open(path, "w") as f:
        f.write("/* Written by tools/first-code.py: the code the start and the first menu\n"
                "   run, then what a match and its pause menu add, together at the head\n"
                "   of the program's code. A line names a function of ours by its own\n"
                "   name as the compiler writes it (its length, then the name) after the\n"
                "   start of a global, static or anonymous namespace's name, and of\n"
                "   each other scope it ran in: so in any of those scopes, of any\n"
                "   linkage and parameters, in every copy the optimiser makes of it. A\n"
                "   _ZZ line holds its lambdas' code, a .text.unlikely line its cold\n"
                "   parts; a comment, the function it was made from and its file. The\n"
                "   library's code, constructors, destructors and operators go by their\n"
                "   whole names. tools/first-code.py --check says how to mend a line\n"
                "   whose function the program no longer defines. */\n"
                "SECTIONS\n{\n  .text.first :\n  {\n")
        f.write("    *(.text.startup .text.startup.*)\n")
        # atexit comes from the C library's static part, in a section of no name of its own.
        f.write("    *libc_nonshared.a:*(.text .text.*)\n")
        for line in menu_lines:
            f.write(line + "\n")
        f.write("    /* a match and its pause menu */\n")
        for line in match_lines:
            f.write(line + "\n")
        f.write("  }\n}\nINSERT BEFORE .text;\n")


def dump(pid, path):
    """Has callgrind write what it counted since its last dump; waits for the file."""
    subprocess.run(["callgrind_control", "--dump", str(pid)], stdout=subprocess.DEVNULL, check=True)
    for _ in range(600):
        if os.path.exists(path) and os.path.getsize(path) > 0:
            break
        time.sleep(0.1)
    time.sleep(1.0)


class Fault(Exception):
    """A run under callgrind that did not show what it was to record."""


class Screens(threading.Thread):
    """Reads the rest of what the game says, keeping the screens it names."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream = stream
        self.names = []
        self.looked = 0  # the names expect() has passed
        self.ended = False
        self.heard = threading.Condition()
        self.start()

    def run(self):
        for line in self.stream:
            if line.startswith(SCREEN):
                with self.heard:
                    self.names.append(line[len(SCREEN):].rstrip("\n"))
                    self.heard.notify_all()
        with self.heard:
            self.ended = True
            self.heard.notify_all()

    def stand(self, seconds):
        """Lets the game run on for seconds, while it runs."""
        deadline = time.monotonic() + seconds
        with self.heard:
            while not self.ended and time.monotonic() < deadline:
                self.heard.wait(deadline - time.monotonic())

    def expect(self, name, seconds, fault):
        """Waits up to seconds for the game to name the screen name, after
        the one expect() found last; else the Fault."""
        deadline = time.monotonic() + seconds
        with self.heard:
            while name not in self.names[self.looked:]:
                if self.ended or time.monotonic() >= deadline:
                    raise Fault("%s within %d s (it showed %s)" % (fault, seconds, ", ".join(self.names) or "none"))
                self.heard.wait(deadline - time.monotonic())
            self.looked = self.names.index(name, self.looked) + 1


def run_under_callgrind(program, work, script, stand, display):
    """Runs the program under callgrind on a virtual X server of its own, with
    the event script given (or none); after the first picture stand(screens)
    lets it run until its record is to be taken (or raises the Fault), and
    keeps what callgrind counted. The callgrind file."""
    number = display
    while os.path.exists("/tmp/.X%d-lock" % number):
        number += 1
    server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    game = None
    try:
        while not os.path.exists("/tmp/.X11-unix/X%d" % number):
            time.sleep(0.1)
        # The known start: the code the start runs comes out the same at every run.
        env = dict(os.environ, DISPLAY=":%d" % number, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   KOB99_DEBUG_OUTPUT="1", KOB99_RAND_SEED="1", KOB99_USER_DIR=os.path.join(work, "user"))
        env.pop("KOB99_FAST_CLOCK", None)
        env.pop("KOB99_EVENT_SCRIPT", None)
        if script:
            env["KOB99_EVENT_SCRIPT"] = script
        out = os.path.join(work, "callgrind.out")
        game = subprocess.Popen(["valgrind", "--tool=callgrind", "--demangle=no", "--dump-instr=no",
                                 "--callgrind-out-file=" + out, program, "/nm", "/ne"],
                                cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in game.stderr:
            if line.startswith(FIRST_PICTURE):
                break
        else:
            raise Fault("the game showed no picture (exit code %s)" % game.wait())
        screens = Screens(game.stderr)
        stand(screens)
        dump(game.pid, out + ".1")
        copy = tempfile.NamedTemporaryFile(prefix="first-code-", suffix=".callgrind", delete=False)
        copy.close()
        shutil.copy(out + ".1", copy.name)
        return copy.name
    finally:
        if game:
            game.kill()
            game.wait()
        server.terminate()
        server.wait()


def record(program, menu_seconds, match_seconds):
    """Runs the program under callgrind twice side by side: left alone in its
    first menu, as a player starts it; and into a match of the computer's
    and its pause menu. The callgrind files of the menu and of the match."""
    for tool in ("valgrind", "callgrind_control", "Xvfb"):
        if not shutil.which(tool):
            sys.exit("first-code: %s is missing" % tool)
    menu_work = tempfile.mkdtemp(prefix="first-code-")
    match_work = tempfile.mkdtemp(prefix="first-code-")
    try:
        # Return on the first menu once it is up hands both teams to the
        # computer and starts the match; Escape pauses the match once it has
        # played match_seconds. Keys are held for seconds: the game reads the
        # keyboard once a frame, and a frame under callgrind takes far longer
        # than a key press.
        script = os.path.join(match_work, "script.txt")
        with open(script, "w") as f:
            f.write("0 wait screen %s\n3000 keydown Return\n6000 keyup Return\n6000 wait screen match\n" % CONTROLLERS)
            pause_ms = 6000 + int(match_seconds * 1000)
            f.write("%d keydown Escape\n%d keyup Escape\n" % (pause_ms, pause_ms + 3000))

        def menu(screens):
            screens.stand(menu_seconds)
            if screens.names != [CONTROLLERS]:
                raise Fault("the first menu did not stand (it showed %s)" % (", ".join(screens.names) or "none"))

        def match(screens):
            screens.expect(CONTROLLERS, SCREEN_LIMIT_S, "the first menu never came")
            screens.expect("match", SCREEN_LIMIT_S, "the first menu did not take Return: no match came")
            screens.expect(PAUSE_MENU, match_seconds + SCREEN_LIMIT_S,
                           "the match did not take Escape: no pause menu came")
            screens.stand(PAUSE_STAND_S)

        results, faults = {}, []

        def run(key, work, script, stand, display):
            try:
                results[key] = run_under_callgrind(program, work, script, stand, display)
            except Fault as fault:
                faults.append("the %s's run: %s" % (key, fault))

        threads = [threading.Thread(target=run, args=("menu", menu_work, None, menu, 240)),
                   threading.Thread(target=run, args=("match", match_work, script, match, 270))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        if faults or "menu" not in results or "match" not in results:
            sys.exit("first-code: under callgrind " + ("; ".join(faults) or "a run failed") + ": no list written")
        return [results["menu"], results["match"]]
    finally:
        shutil.rmtree(menu_work, ignore_errors=True)
        shutil.rmtree(match_work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(TOP, "build", "release", "kob99"))
    parser.add_argument("--menu-seconds", type=float, default=40.0,
                        help="how long the first menu stands under callgrind before its record is taken")
    parser.add_argument("--match-seconds", type=float, default=450.0,
                        help="how long the match plays under callgrind before it is paused")
    parser.add_argument("--callgrind", nargs=2, metavar=("MENU", "MATCH"),
                        help="read these callgrind files of the two stretches instead of running the program")
    parser.add_argument("--list", default=os.path.join(TOP, "cmake", "first-code.ld"),
                        help="the list written (or read, with --check)")
    parser.add_argument("--check", action="store_true",
                        help="only check that the program defines every function the list names, and say how "
                             "to mend each line that names one it does not")
    parser.add_argument("--warn", action="store_true",
                        help="with --check, as the release build runs it after each link: a warning, exit code 0")
    parser.add_argument("--line", metavar="NAME", help="only print the list's line for a function of that name")
    args = parser.parse_args()
    if args.line:
        if not IDENTIFIER_RE.match(args.line):
            sys.exit("first-code: %s is not a function's name" % args.line)
        print(line_for(args.line, False))
        return 0
    program = os.path.abspath(args.program)
    if args.check:
        if not os.path.isfile(program):
            sys.exit("first-code: %s is not there" % program)
        try:
            return check(program, args.list, args.warn)
        except (OSError, subprocess.CalledProcessError) as fault:
            if not args.warn:
                raise
            # The build's check only advises: a list it cannot read stops no build.
            print("first-code: warning: the list could not be checked: %s" % fault, file=sys.stderr)
            return 0
    paths = args.callgrind or record(program, args.menu_seconds, args.match_seconds)
    groups = [ran_functions(path, os.path.basename(program)) for path in paths]
    menu_lines, match_lines = list_lines(groups, program)
    if not menu_lines:
        sys.exit("first-code: no function of %s ran" % program)
    if not any(OPEN_PLAY in line for line in match_lines):
        # Under callgrind a frame takes long and runs at most a few ticks, so
        # a loaded machine may leave the match in its line-up.
        print("first-code: the match under callgrind did not reach its first centre bounce: the list lacks open "
              "play's code; on a quieter machine, or with a longer --match-seconds, it would not", file=sys.stderr)
    write_list(args.list, menu_lines, match_lines)
    print("first-code: %d lines of the menu's and %d of the match's from %s written to %s"
          % (len(menu_lines), len(match_lines), " and ".join(paths), args.list))
    return 0


if __name__ == "__main__":
    sys.exit(main())
