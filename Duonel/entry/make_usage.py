#!/usr/bin/env python3
"""Makes the command line's help texts and its manual page from one source
(usage.txt): a C++ header of the texts that --help and COMMAND --help print,
and the manual page in roff, so that the two never say different things. The
page's date is the release's, from the package's changelog.

    make_usage.py usage.txt VERSION CHANGELOG usage_text.h duonel.1
"""
import email.utils
import re
import sys

TOOL = "duonel"
# The block of what only the manual page tells.
MANUAL = "manual"


def read_blocks(source):
    """The summary line and the blocks in their order: (name, [lines])."""
    summary, blocks = "", []
    for line in source.splitlines():
        if line.startswith("#"):
            continue
        if line.startswith("@summary "):
            summary = line[len("@summary "):]
        elif line.startswith("== "):
            blocks.append((line[3:].strip(), []))
        elif blocks:
            blocks[-1][1].append(line)
    for _, lines in blocks:
        while lines and not lines[-1].strip():
            lines.pop()
    return summary, blocks


def header(blocks):
    out = ["// Made from usage.txt by make_usage.py: edit that, not this.",
           "#pragma once",
           "#include <string_view>",
           "",
           "namespace entry {",
           "",
           "struct HelpPage {",
           "    std::string_view command;  // empty: the tool's own page",
           "    std::string_view text;",
           "};",
           "",
           "inline constexpr HelpPage kHelpPages[] = {"]
    for name, lines in blocks:
        if name == MANUAL:
            continue
        command = "" if name == TOOL else name
        text = "\n".join(lines) + "\n"
        if ")usage\"" in text:
            sys.exit("usage.txt: a text may not hold )usage\"")
        out.append(f'    {{"{command}", R"usage({text})usage"}},')
    out += ["};", "", "}  // namespace entry", ""]
    return "\n".join(out)


def roff_text(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text[:1] in (".", "'"):
        text = "\\&" + text
    return text


TERM = re.compile(r"^  (\S.*?)(?:\s{2,}(\S.*))?$")


def roff_block(lines, heading_macro):
    """One block's lines after its Usage line, in roff."""
    out, example, in_list = [], False, False
    for line in lines:
        if not line.strip():
            out.append(".PP")
            example = in_list = False
        elif not line.startswith(" ") and line.endswith(":"):
            example = line in ("Example:", "Examples:")
            in_list = False
            out.append(f"{heading_macro} {roff_text(line[:-1]).upper() if heading_macro == '.SH' else roff_text(line)}")
        elif example:
            out += [".RS", ".nf", roff_text(line.strip()), ".fi", ".RE"]
        elif line.startswith("    ") and in_list:
            out.append(roff_text(line.strip()))
        elif line.startswith("  "):
            term, text = TERM.match(line).groups()
            out += [".TP", f"\\fB{roff_text(term)}\\fR"]
            if text:
                out.append(roff_text(text))
            in_list = True
        else:
            out.append(roff_text(line))
    # Neighbouring example lines stand as one block.
    joined = "\n".join(out).replace(".fi\n.RE\n.RS\n.nf\n", "")
    return re.sub(r"(\.PP\n)+", ".PP\n", joined).strip("\n")


def release_date(changelog):
    """The date of the changelog's latest entry, as YYYY-MM-DD."""
    for line in changelog.splitlines():
        if line.startswith(" -- "):
            return email.utils.parsedate_to_datetime(line.split(">", 1)[1].strip()).strftime("%Y-%m-%d")
    sys.exit("the changelog has no entry with a date")


def manual(summary, blocks, version, date):
    out = [f'.TH {TOOL.upper()} 1 "{date}" "Tessaron {version}" "User Commands"',
           ".SH NAME", f"{TOOL} \\- {roff_text(summary)}",
           ".SH SYNOPSIS", ".nf"]
    for name, lines in blocks:
        if name != MANUAL:
            out.append(roff_text(lines[0][len("Usage: "):]))
    out += [f"{TOOL} \\-\\-help | \\-h", f"{TOOL} COMMAND \\-\\-help", f"{TOOL} \\-\\-version", ".fi"]
    for name, lines in blocks:
        if name == TOOL:
            out += [".SH DESCRIPTION", roff_block(lines[2:], ".SH")]
    out.append(".SH EACH COMMAND")
    for name, lines in blocks:
        if name not in (TOOL, MANUAL):
            out += [f".SS {name}", f"\\fB{roff_text(lines[0][len('Usage: '):])}\\fR", ".PP",
                    roff_block(lines[2:], ".PP\n")]
    for name, lines in blocks:
        if name == MANUAL:
            out.append(roff_block(lines, ".SH"))
    text = "\n".join(out) + "\n"
    return text.replace(".PP\n ", ".PP\n").replace(".PP\n\n", ".PP\n")


def main():
    source, version, changelog, header_path, manual_path = sys.argv[1:6]
    with open(source, encoding="utf-8") as f:
        summary, blocks = read_blocks(f.read())
    with open(changelog, encoding="utf-8") as f:
        date = release_date(f.read())
    commands = [(name, lines) for name, lines in blocks if name != MANUAL]
    if not commands or commands[0][0] != TOOL or any(not lines[0].startswith("Usage: ") for _, lines in commands):
        sys.exit("usage.txt: the tool's block comes first, and every block begins with its Usage line")
    with open(header_path, "w", encoding="utf-8") as f:
        f.write(header(blocks))
    with open(manual_path, "w", encoding="utf-8") as f:
        f.write(manual(summary, blocks, version, date))


if __name__ == "__main__":
    main()
