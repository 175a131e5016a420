#!/usr/bin/env python3
"""Writes the runner's manual page (section 6, gzip-compressed) from its own --help text, so that
the page lists exactly the options the runner takes.

    python3 packaging/man_page.py --runner build/bedrockly --changelog packaging/changelog --out bedrockly.6.gz
"""
import argparse
import gzip
import re
import subprocess
import sys
from email.utils import parsedate_to_datetime

DESCRIPTION = """\
Bedrockly is a single-player idle mining game. On each of five planets a drill bores downward on its
own; workers bring up minerals into the planet's storage, and the player sells them for coins,
upgrades the drill, the factory and the cargo line, researches new machines in the research centre
and follows a chain of quests to the ending.
.PP
Started without options, the game opens its window at the title. The mouse is the finger: a click
is a touch, a drag is a touch that moves. The game saves by itself after every sale, purchase and
claim, and whenever the window is minimised or closed."""

FILES = [
    ("/usr/share/bedrockly/", "the shipped content: tables, texts, pictures, animations and sounds"),
    ("$XDG_DATA_HOME/bedrockly/settings.db",
     "the player's progress and settings (~/.local/share/bedrockly/ when XDG_DATA_HOME is not set), "
     "with the copies myinfo.copy and myhold.copy and the history history.dat beside it"),
]

ENVIRONMENT = [
    ("XDG_DATA_HOME", "where the data folder is made (the default of --data)"),
    ("SDL_VIDEODRIVER, SDL_AUDIODRIVER", "the window system and sound device the game uses, as SDL reads them"),
]


def roff(text):
    """Plain text as roff: backslashes and hyphens escaped, no line starting with a control character."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"^([.'])", r"\\&\1", text, flags=re.M)


def parse_help(text):
    """The options of the usage text as (synopsis, description) pairs, and the lines after them."""
    options, after = [], []
    for line in text.splitlines()[1:]:
        if line.startswith("  -"):
            head, _, rest = line.strip().partition("  ")
            options.append([head.strip(), rest.strip()])
        elif line.startswith("    ") and options:
            options[-1][1] += " " + line.strip()
        elif line.strip():
            after.append(line.strip())
    for option in options:
        # The folder the builder's own machine would use means nothing on the player's.
        option[1] = re.sub(r";\s*here [^)]*", "", option[1])
    return options, after


def option_roff(synopsis):
    """"--data DIR" as a bold option and italic arguments; "ko|en" choices stay plain."""
    words = synopsis.split()
    out = []
    for word in words:
        if word.startswith("-"):
            out.append("\\fB" + roff(word) + "\\fR")
        elif word.isupper():
            out.append("\\fI" + roff(word) + "\\fR")
        else:
            out.append(roff(word))
    return " ".join(out)


def changelog_version_and_date(path):
    with open(path) as f:
        text = f.read()
    first = re.match(r"\S+ \(([^)]+)\)", text)
    trailer = re.search(r"^ -- .*?>  (.+)$", text, flags=re.M)
    if not first or not trailer:
        sys.exit("man_page: %s does not start with a changelog entry" % path)
    return first.group(1), parsedate_to_datetime(trailer.group(1)).strftime("%Y-%m-%d")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runner", required=True)
    parser.add_argument("--changelog", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    version, date = changelog_version_and_date(args.changelog)
    shown = subprocess.run([args.runner, "--help"], capture_output=True, text=True, env={"XDG_DATA_HOME": "/nonexistent"})
    if shown.returncode != 0 or not shown.stdout.startswith("usage:"):
        sys.exit("man_page: %s --help did not print its usage" % args.runner)
    options, after = parse_help(shown.stdout)
    if not options:
        sys.exit("man_page: no options in the usage of %s" % args.runner)

    page = ['.TH BEDROCKLY 6 "%s" "bedrockly %s" "Games"' % (date, roff(version)),
            ".SH NAME",
            "bedrockly \\- idle mining game: a drill bores down through five planets",
            ".SH SYNOPSIS",
            ".B bedrockly",
            "[\\fIoptions\\fR]",
            ".SH DESCRIPTION",
            roff(DESCRIPTION).replace("\\&.PP", ".PP"),
            ".SH OPTIONS"]
    for synopsis, description in options:
        page += [".TP", option_roff(synopsis), roff(description)]
    if after:
        page += [".SH CONTROLS", roff(" ".join(after))]
    page.append(".SH FILES")
    for name, what in FILES:
        page += [".TP", "\\fI" + roff(name) + "\\fR", roff(what)]
    page.append(".SH ENVIRONMENT")
    for name, what in ENVIRONMENT:
        page += [".TP", "\\fB" + roff(name) + "\\fR", roff(what)]
    text = "\n".join(page) + "\n"
    # No name or time in the gzip header: the same page gives the same bytes.
    with open(args.out, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, compresslevel=9, mtime=0) as z:
            z.write(text.encode())


if __name__ == "__main__":
    main()
