#!/usr/bin/env python3
"""Checks the code map: every #include under src/ crosses the layers only the
way cmake/layers.txt allows, and nothing outside src/host names SDL or GL.
A folder of the map may sit one level down (`movie_engine/cmn`), under a
parent folder that only groups folders of the map. Tests under
tests/<folder> keep their folder's rule, and reach the host's
inside only through its test hooks (tests/host may use all of it); test
folders the map does not name (fixtures, fuzzing, tools) may use any layer.
Every call of the host's public headers is listed in src/host/host.h. A
match state is written by its name
(MatchState, src/match/match_flow.h): no bare number is compared with,
assigned to or expected of match_state, nor passed to set_match_state, nor
stands as a case of a switch on a match state (one on an expression that
names match_state, or one with a case that names a state).

With --objects DIR it checks the build's objects instead, against the same
table: DIR holds a file kob_LIBRARY.txt for each library of the table, its
object files one a line. An object that calls (or reads) a symbol defined
only in a library its own may not use fails: a forward declaration passes
the includes, not this. A DIR that is not there, holds no such list, or
lists an object that is not there fails too: nothing was checked.

usage: tools/check-layers.py [ROOT] [--objects DIR] [--expect FILE]
ROOT holds cmake/layers.txt and src/ (the repository by default). Prints one
line a fault and ends with 1 when there is any; with --expect, ends with 0
only when the faults are exactly the lines of FILE (the check's own test)."""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SDL_OR_GL_HEADER = re.compile(r'^(SDL2?/|SDL[_.]|GL/|GLES|EGL/|KHR/)')
SDL_NAME = re.compile(r'\bSDL_\w+')
HOST = 'host'
# Headers for the host's own files and its tests: SDL itself, and the test seams.
HOST_INTERNAL = {'host/host_sdl.h', 'host/keymap.h', 'host/host_test_hooks.h', 'host/recording_device.h',
                 'host/frame_pacer.h', 'host/opengl_device.h', 'host/box_text.h'}
# What tests of other folders may use of those.
TEST_HOOKS = {'host/host_test_hooks.h'}
HOST_LIST = 'host/host.h'
HOST_CALL = re.compile(r'\b(host_\w+)\s*\(')
# A bare number where a match state goes (match_state, previous_match_state,
# return_match_state).
STATE = r'[\w.>()\[\]-]*match_state\b'
BARE_STATE = re.compile(
    STATE + r'\s*(==|!=|<=|>=|<|>|=(?!=))\s*\d'
    r'|\b\d+\s*(==|!=|<=|>=|<|>)\s*' + STATE +
    r'|\bset_match_state\(\s*\d'
    r'|\b(EXPECT|ASSERT)_(EQ|NE|GE|LE|GT|LT)\(\s*' + STATE + r'\s*,\s*\d+\s*\)'
    r'|\b(EXPECT|ASSERT)_(EQ|NE|GE|LE|GT|LT)\(\s*\d+\s*,\s*' + STATE + r'\s*\)'
    r'|\bstate_in\(\s*' + STATE + r'\s*,\s*\{[^}]*\b\d')
# The header whose enum MatchState names the states.
STATES_HEADER = os.path.join('src', 'match', 'match_flow.h')
SWITCH = re.compile(r'\bswitch\s*\(')
CASE = re.compile(r'\bcase\s+([^:;]+?)\s*:(?!:)')


def state_names(root):
    """The enumerators of enum MatchState."""
    path = os.path.join(root, STATES_HEADER)
    if not os.path.isfile(path):
        return set()
    with open(path, encoding='utf-8', errors='replace') as f:
        m = re.search(r'\benum\s+MatchState\b[^{]*\{(.*?)\}', strip_comments(f.read()), re.S)
    return set(re.findall(r'\b([A-Z]\w*)\s*(?:=|,|$)', m.group(1), re.M)) if m else set()


def closing(text, at):
    """The index of the bracket that closes the one at text[at], or -1."""
    pair = {'(': ')', '{': '}'}[text[at]]
    depth = 0
    for i in range(at, len(text)):
        if text[i] == text[at]:
            depth += 1
        elif text[i] == pair:
            depth -= 1
            if depth == 0:
                return i
    return -1


def bare_state_cases(text, states):
    """The lines of the bare-number cases of switches on a match state. A
    case belongs to the innermost switch around it."""
    switches = []
    for m in SWITCH.finditer(text):
        close = closing(text, m.end() - 1)
        body = text.find('{', close) if close >= 0 else -1
        if body < 0 or text[close + 1:body].strip():
            continue
        switches.append((text[m.end():close], body, closing(text, body), []))
    for m in CASE.finditer(text):
        around = [s for s in switches if s[1] < m.start() < s[2]]
        if around:
            max(around, key=lambda s: s[1])[3].append((m.group(1).strip(), text.count('\n', 0, m.start()) + 1))
    lines = []
    for expression, _, _, cases in switches:
        on_state = re.search(STATE, expression) or any(label in states for label, _ in cases)
        if on_state:
            lines += [line for label, line in cases if re.fullmatch(r'\d+', label)]
    return lines


def read_table(path):
    folders_of, uses_of, library_of = {}, {}, {}
    with open(path, encoding='utf-8') as table:
        for number, line in enumerate(table, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            cells = [cell.split() for cell in line.split('|')]
            if len(cells) != 3 or len(cells[0]) != 1 or not cells[1]:
                sys.exit(f'{path}:{number}: want "library | folders | uses"')
            library = cells[0][0]
            folders_of[library] = cells[1]
            uses_of[library] = [u for u in cells[2] if u != '-']
            for folder in cells[1]:
                library_of[folder] = library
    return folders_of, uses_of, library_of


def folder_key(path, library_of):
    """The folder of the map a path under src/ belongs to: its first part, or
    its first two where the first only groups folders of the map."""
    parts = path.split('/')
    if len(parts) > 2 and '/'.join(parts[:2]) in library_of:
        return '/'.join(parts[:2])
    return parts[0]


def map_folders(top, library_of):
    """The folders under top (src/ or tests/), each with its path: a parent
    that only groups folders of the map gives its inner folders instead."""
    parents = {folder.split('/', 1)[0] for folder in library_of if '/' in folder}
    found = []
    for name in sorted(os.listdir(top)):
        path = os.path.join(top, name)
        if not os.path.isdir(path):
            continue
        if name in parents:
            found += [(f'{name}/{inner}', os.path.join(path, inner)) for inner in sorted(os.listdir(path))
                      if os.path.isdir(os.path.join(path, inner))]
        else:
            found.append((name, path))
    return found


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    return re.sub(r'"(\\.|[^"\\\n])*"', '""', text)


def source_files(top):
    for dirpath, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(('.h', '.cpp', '.inc')):
                yield os.path.join(dirpath, name)


def check_file(root, path, folder, allowed, library_of, internal_ok, faults, states):
    where = os.path.relpath(path, root)
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    for number, line in enumerate(text.splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        target = m.group(2)
        if SDL_OR_GL_HEADER.match(target) and folder != HOST:
            faults.append(f'{where}:{number}: includes <{target}>: only src/host may')
        if target in HOST_INTERNAL and target not in internal_ok:
            faults.append(f'{where}:{number}: includes "{target}": for the host and its tests only')
        top = folder_key(target, library_of)
        if target in internal_ok:
            continue
        if m.group(1) == '"' and '/' in target and top in library_of and top not in allowed:
            faults.append(f'{where}:{number}: {folder}/ may not use {top}/ ("{target}")')
    if folder != HOST:
        for number, line in enumerate(strip_comments(text).splitlines(), 1):
            m = SDL_NAME.search(line)
            if m:
                faults.append(f'{where}:{number}: names {m.group(0)}: only src/host may')
    bare = {number for number, line in enumerate(strip_comments(text).splitlines(), 1) if BARE_STATE.search(line)}
    bare.update(bare_state_cases(strip_comments(text), states))
    for number in sorted(bare):
        faults.append(f'{where}:{number}: a match state as a bare number: use its name')


def allowed_for(folder, folders_of, uses_of, library_of):
    if folder not in library_of:
        return set(library_of)
    library = library_of[folder]
    uses = uses_of[library]
    allowed = set(folders_of[library])
    if uses == ['*']:
        allowed |= set(library_of)
    else:
        allowed |= set(uses)
    return allowed


def check_host_list(root, faults):
    host = os.path.join(root, 'src', HOST)
    listing = os.path.join(root, 'src', HOST_LIST)
    if not os.path.isfile(listing):
        return
    with open(listing, encoding='utf-8') as f:
        listed = set(re.findall(r'\bhost_\w+', f.read()))
    for name in sorted(os.listdir(host)):
        header = f'{HOST}/{name}'
        if not name.endswith('.h') or header in HOST_INTERNAL or header == HOST_LIST:
            continue
        with open(os.path.join(host, name), encoding='utf-8', errors='replace') as f:
            text = strip_comments(f.read())
        for number, line in enumerate(text.splitlines(), 1):
            for call in HOST_CALL.findall(line):
                if call not in listed:
                    faults.append(f'src/{header}:{number}: {call} has no contract line in src/{HOST_LIST}')
                    listed.add(call)


def check(root):
    folders_of, uses_of, library_of = read_table(os.path.join(root, 'cmake', 'layers.txt'))
    faults = []
    states = state_names(root)
    for folder, top in map_folders(os.path.join(root, 'src'), library_of):
        if folder not in library_of:
            faults.append(f'src/{folder}: a folder the code map (cmake/layers.txt) does not name')
            continue
        allowed = allowed_for(folder, folders_of, uses_of, library_of)
        internal_ok = HOST_INTERNAL if folder == HOST else set()
        for path in source_files(top):
            check_file(root, path, folder, allowed, library_of, internal_ok, faults, states)
    tests = os.path.join(root, 'tests')
    if os.path.isdir(tests):
        for folder, top in map_folders(tests, library_of):
            allowed = allowed_for(folder, folders_of, uses_of, library_of)
            internal_ok = HOST_INTERNAL if folder == HOST else TEST_HOOKS
            for path in source_files(top):
                # The check's own fixture trees hold their faults on purpose.
                if '_fixture/' in os.path.relpath(path, root):
                    continue
                check_file(root, path, folder, allowed, library_of, internal_ok, faults, states)
    check_host_list(root, faults)
    return faults


# nm's portable lines: "object: symbol type [value size]". Defined where it
# links (global or weak); undefined, strong or weak.
NM_LINE = re.compile(r'^(.*): (\S+) ([A-Za-z])(?: |$)')
DEFINED = set('TDBRVWuiGSC')
UNDEFINED = set('Uvw')


def library_symbols(objects_dir, libraries):
    """For each library with a list in objects_dir: the symbols its objects
    define and those they use without defining."""
    defined, used = {}, {}
    if not os.path.isdir(objects_dir):
        sys.exit(f'{objects_dir}: no such folder of object lists')
    for library in libraries:
        listing = os.path.join(objects_dir, f'kob_{library}.txt')
        if not os.path.isfile(listing):
            continue
        with open(listing, encoding='utf-8') as f:
            objects = [line.strip() for line in f if line.strip()]
        defined[library], used[library] = set(), set()
        if not objects:
            continue
        missing = [o for o in objects if not os.path.isfile(o)]
        if missing:
            sys.exit(f'{listing}: {missing[0]} is not there (build the objects first)')
        out = subprocess.run(['nm', '-A', '-P'] + objects, capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            m = NM_LINE.match(line)
            if not m:
                continue
            if m.group(3) in DEFINED:
                defined[library].add(m.group(2))
            elif m.group(3) in UNDEFINED:
                used[library].add(m.group(2))
        used[library] -= defined[library]
    # A check that read nothing has checked nothing.
    if not defined:
        sys.exit(f'{objects_dir} holds no list of a library\'s objects (kob_LIBRARY.txt)')
    return defined, used


def demangled(names):
    out = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True).stdout
    said = out.splitlines()
    return dict(zip(names, said)) if len(said) == len(names) else {n: n for n in names}


def check_links(root, objects_dir):
    """The faults of the build's objects: a library that uses a symbol only
    libraries it may not use define."""
    folders_of, uses_of, library_of = read_table(os.path.join(root, 'cmake', 'layers.txt'))
    defined, used = library_symbols(objects_dir, list(folders_of))
    owners = {}
    for library, symbols in defined.items():
        for symbol in symbols:
            owners.setdefault(symbol, set()).add(library)
    found = []
    for library in folders_of:
        if library not in used or uses_of[library] == ['*']:
            continue
        allowed = {library} | {library_of[u] for u in uses_of[library] if u in library_of}
        for symbol in sorted(used[library]):
            others = owners.get(symbol)
            # Not the game's (the C++ library, SDL), or one it may use defines it too.
            if not others or others & allowed:
                continue
            found.append((library, symbol, sorted(others)))
    names = demangled([symbol for _, symbol, _ in found])
    return [f'{library} uses {names[symbol]} of {", ".join(others)}, which it may not use'
            for library, symbol, others in found]


def main():
    args = sys.argv[1:]
    expect = None
    objects_dir = None
    for option in ('--expect', '--objects'):
        if option in args:
            i = args.index(option)
            if i + 1 >= len(args):
                sys.exit(f'{option} wants a value\n{__doc__.split("usage: ")[1]}')
            if option == '--expect':
                expect = args[i + 1]
            else:
                objects_dir = args[i + 1]
            del args[i:i + 2]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    faults = check_links(root, objects_dir) if objects_dir else check(root)
    for fault in faults:
        print(fault)
    if expect is not None:
        with open(expect, encoding='utf-8') as f:
            wanted = [line.rstrip('\n') for line in f if line.strip()]
        if faults == wanted:
            return 0
        print('expected instead:')
        for line in wanted:
            print(line)
        return 1
    if faults:
        print(f'{len(faults)} layer faults')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
