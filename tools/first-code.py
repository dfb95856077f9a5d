#!/usr/bin/env python3
"""Writes cmake/first-code.ld: the functions of the program that its start
and the first menu run, and then those a match and its pause menu add,
which the release build's link places together, in that order, at the head
of the program's code.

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

Run it again when the start, the menus or the match change: a name the
script lists that the program no longer has is passed over by the linker
without a word, and a function it does not list stays where it was, so an
old list quietly loses the gain (tools/footprint.py says when that has
come to matter). Needs valgrind and Xvfb; the game runs some fifty times
slower under callgrind, and its match must reach open play there, so a run
takes about ten minutes (on a loaded machine the match gets less far: give
it longer with --match-seconds).

    tools/first-code.py --check --program build/release/kob99

fails, naming them, when the list names a function section the program does
not hold. With --any-build the check reads a program of another build (the
test suite's, unoptimised): a name counts as held when that program holds
the function the optimiser would copy it from, so that it finds the
functions renamed or removed, though not those an optimised build now
inlines. The release build runs it after each link of the game with
--after-link: a name counts as held there when the program holds its
function in any form, as code of its own under any of the optimiser's copy
names or folded into its callers (its debug information names it), and the
check warns, naming them, only of the others, the functions the sources no
longer define, and lets the build go on; it says nothing otherwise. A list
gone stale so far that it costs the start resident memory shows in
tools/footprint.py, which says how much of the program's code the first
menu keeps resident outside the list's block.
"""
import argparse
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
    out = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True, check=True).stdout
    at, names = {}, {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW" and SECTION_NAME_RE.match(fields[2]):
            at[fields[2]] = fields[0]
            names.setdefault(fields[0], []).append(fields[2])
    return {name: names[address] for name, address in at.items()}


COMMENT_RE = re.compile(r"/\*.*?\*/", re.S)
# An input section description: the patterns between the parentheses of
# "*(...)", "file:*(...)", "KEEP(*(...))" and the like, one or many.
PATTERNS_RE = re.compile(r"\(([^()]*)\)")
# The compiler's own sections, which no one function gives.
COMPILER_SECTIONS = {".text", ".text.startup", ".text.unlikely", ".text.hot", ".text.exit"}
# The names the optimiser gives its copies of a function: each ends in one
# or more of these, after the function's own name.
COPY_SUFFIX_RE = re.compile(r"(\.(constprop|isra|part|lto_priv|localalias|cold)(\.\d+)?)+$")
# Functions the compiler makes of no source function of that name: the
# static constructors and destructors (the link-time optimiser merges a
# program's into "_sub_I_65535_0.0").
COMPILER_FUNCTION_RE = re.compile(r"^(_GLOBAL_)?_sub_[ID]_")


def listed_sections(path):
    """The function sections a list names, in order: every pattern of every
    input section description, however many share a line, but for wildcard
    patterns and the compiler's own sections."""
    with open(path) as f:
        text = COMMENT_RE.sub(" ", f.read())
    sections = []
    for patterns in PATTERNS_RE.findall(text):
        for pattern in patterns.split():
            if pattern.startswith(".text.") and not any(c in pattern for c in "*?[") \
                    and pattern not in COMPILER_SECTIONS:
                sections.append(pattern)
    return sections


def function_of(section):
    """The function a section holds, without the optimiser's copy suffixes."""
    for prefix in (".text.unlikely.", ".text."):
        if section.startswith(prefix):
            return COPY_SUFFIX_RE.sub("", section[len(prefix):])
    return section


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


def named_in_debug_information(program, names):
    """Of the function names given, those the program's debug information
    still holds: a function the optimiser folded into all its callers keeps
    its name there (a template's with its arguments after it). Its strings
    may share their ends, so a name found as the end of a longer one counts
    too: the check is lenient, the test suite's strict. None for a program
    without debug information."""
    sections = sections_of(program, (".debug_str", ".debug_info"))
    if not sections[".debug_info"]:
        return None
    text = sections[".debug_str"] + b"\0" + sections[".debug_info"]
    return {name for name in names if any(name.encode() + end in text for end in (b"\0", b"<"))}


def plain_name(name):
    """A name without its template arguments (an operator's name kept whole)."""
    return name if name.startswith("operator") else name.split("<", 1)[0]


def identifier(demangled):
    """The function's own name in a demangled signature, without its scope,
    template arguments, parameters or return type:
    "void (anonymous namespace)::send<2ul>(int) const" gives "send"."""
    text = re.sub(r"\[abi:[^\]]*\]", "", demangled).strip()
    # The parameters: the last parenthesised group, and what follows it.
    if re.search(r"\)( const| volatile| &&?)*$", text):
        depth = 0
        for i in range(len(text) - 1, -1, -1):
            if text[i] == ")":
                depth += 1
            elif text[i] == "(":
                depth -= 1
                if depth == 0:
                    text = text[:i]
                    break
    # The last part of the scope, at the top level of brackets.
    depth, start = 0, 0
    for i, c in enumerate(text):
        if c in "<({":
            depth += 1
        elif c in ">)}":
            depth -= 1
        elif depth == 0 and text.startswith("::", i):
            start = i + 2
        elif depth == 0 and c == " " and not text.startswith("operator", start):
            start = i + 1  # a template function's return type
    return plain_name(text[start:])


def demangled(names):
    """The demangled form of each name, by c++filt."""
    run = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True, check=True)
    return dict(zip(names, run.stdout.splitlines()))


def check(program, path, any_build=False, after_link=False):
    """0 when every section the list names is one the program's functions
    give (with any_build, when the program holds each function the sections
    come from; with after_link, when it holds each in any form, its code or
    its name in the debug information); else 1, naming the others, or with
    after_link 0 with the same as a warning. after_link says nothing when
    the list passes."""
    names = symbols_by_address(program)
    listed = listed_sections(path)
    if any_build or after_link:
        held = {COPY_SUFFIX_RE.sub("", name) for name in names}
        stale = [section for section in listed
                 if function_of(section) not in held and not COMPILER_FUNCTION_RE.match(function_of(section))]
    else:
        held = {section for name in names for section in section_names(name)}
        stale = [section for section in listed if section not in held]
    known = set()
    if after_link and stale:
        # Folded into its callers: its name is in the debug information.
        forms = {function: identifier(form) for function, form in
                 demangled([function_of(section) for section in stale]).items()}
        known = named_in_debug_information(program, set(forms.values()))
        stale = [section for section in stale if forms[function_of(section)] not in (known or ())]
    if not stale:
        if not after_link:
            print("first-code: the %d functions %s names are all in %s" % (len(listed), path, program))
        return 0
    print("first-code: %s%s names %d function%s that %s does not hold%s:" %
          ("warning: " if after_link else "", path, len(stale), "" if len(stale) == 1 else "s", program,
           " in any form" if after_link else ""),
          file=sys.stderr)
    for section in stale:
        print("  " + section, file=sys.stderr)
    if after_link and known is None:
        print("(It has no debug information: a function the optimiser folded into its callers counts as missing.)",
              file=sys.stderr)
    if any_build or after_link:
        print("A function the list names was renamed or removed. Make the list again from the release build:\n"
              "%s --program build/release/kob99 (some ten minutes under callgrind, with valgrind and Xvfb),\n"
              "and commit it with the change." % os.path.abspath(__file__), file=sys.stderr)
    else:
        print("Make the list again from this build: %s --program %s --list %s\n"
              "(some ten minutes under callgrind, with valgrind and Xvfb), and commit it with the change." %
              (os.path.abspath(__file__), program, path), file=sys.stderr)
    if after_link:
        print("The game is built and plays as before; the test suite fails on such a name.", file=sys.stderr)
        return 0
    return 1


def section_names(name):
    """The input sections -ffunction-sections gives a function (a cold part goes to .text.unlikely)."""
    if name.endswith(".cold"):
        return [".text.unlikely." + name[:-len(".cold")]]
    return [".text." + name]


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
        env = dict(os.environ, DISPLAY=":%d" % number, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   KOB99_DEBUG_OUTPUT="1", KOB99_USER_DIR=os.path.join(work, "user"))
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
                        help="only check that every function the list names is in the program")
    parser.add_argument("--after-link", action="store_true",
                        help="with --check, the release build's check: warn only of listed functions the program "
                             "holds in no form (neither their code nor, folded into callers, their debug names)")
    parser.add_argument("--any-build", action="store_true",
                        help="with --check, read a program of another build (the tests'): a name counts when "
                             "the program holds the function the optimiser copies it from")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if args.check:
        return check(program, args.list, args.any_build, args.after_link)
    paths = args.callgrind or record(program, args.menu_seconds, args.match_seconds)
    aliases = symbols_by_address(program)
    groups = []
    listed = set()
    for path in paths:
        sections = []
        for name in ran_functions(path, os.path.basename(program)):
            # Names callgrind makes for code of no symbol of the program's are
            # not sections.
            for alias in aliases.get(name, []):
                for section in section_names(alias):
                    if section not in listed:
                        listed.add(section)
                        sections.append(section)
        groups.append(sections)
    if not groups[0]:
        sys.exit("first-code: no function of %s ran" % program)
    if not any(OPEN_PLAY in section for section in groups[1]):
        # Under callgrind a frame takes long and runs at most a few ticks, so
        # a loaded machine may leave the match in its line-up.
        print("first-code: the match under callgrind did not reach its first centre bounce: the list lacks open "
              "play's code; on a quieter machine, or with a longer --match-seconds, it would not", file=sys.stderr)
    with open(args.list, "w") as f:
        f.write("/* Written by tools/first-code.py: the code the start and the first menu\n"
                "   run, then what a match and its pause menu add, together at the head\n"
                "   of the program's code. */\n"
                "SECTIONS\n{\n  .text.first :\n  {\n")
        f.write("    *(.text.startup .text.startup.*)\n")
        # atexit comes from the C library's static part, in a section of no name of its own.
        f.write("    *libc_nonshared.a:*(.text .text.*)\n")
        for section in groups[0]:
            f.write("    *(%s)\n" % section)
        f.write("    /* a match and its pause menu */\n")
        for section in groups[1]:
            f.write("    *(%s)\n" % section)
        f.write("  }\n}\nINSERT BEFORE .text;\n")
    print("first-code: %d sections of the menu's and %d of the match's from %s written to %s"
          % (len(groups[0]), len(groups[1]), " and ".join(paths), args.list))
    return 0


if __name__ == "__main__":
    sys.exit(main())
