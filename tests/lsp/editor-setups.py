#!/usr/bin/env python3
"""The README's set-ups for editors whose client Debian does not ship, checked against their
documented configuration format: Helix's languages.toml parsed as TOML, Kate's LSP client
settings parsed as JSON, each starting `kinsmith lsp` for system files.

Usage: editor-setups.py README KATE_SYNTAX_FILE"""
import json
import re
import sys
import tomllib
import xml.etree.ElementTree as ElementTree

readme_path, kate_syntax = sys.argv[1:3]
with open(readme_path, encoding="utf-8") as file:
    readme = file.read()
problems = []


def block(label, language):
    """The README's block of `language` after the line that starts with "**label**"."""
    match = re.search(r"^\*\*" + re.escape(label) + r"\*\*.*?^```" + language + r"\n(.*?)^```$",
                      readme, re.MULTILINE | re.DOTALL)
    if not match:
        sys.exit(f"the README has no {label} set-up")
    return match.group(1)


def check(what, condition):
    if not condition:
        problems.append(what)


# Helix: a [language-server.NAME] table with command and args, and a [[language]] for the
# files, naming that server. The keys are those of Helix's documentation of languages.toml.
helix = tomllib.loads(block("Helix", "toml"))
servers = helix.get("language-server", {})
languages = [language for language in helix.get("language", [])
             if "stm" in language.get("file-types", [])]
check("Helix: one language for .stm files", len(languages) == 1)
check("Helix: only tables of languages and servers",
      set(helix) <= {"language", "language-server"})
for language in languages:
    check("Helix: the language's keys are Helix's",
          set(language) <= {"name", "scope", "file-types", "roots", "language-servers",
                            "injection-regex", "shebangs", "comment-token", "indent",
                            "auto-format", "formatter", "grammar", "diagnostic-severity"})
    check("Helix: the language has a name and a scope",
          isinstance(language.get("name"), str) and isinstance(language.get("scope"), str))
    check("Helix: each of its servers is defined",
          language.get("language-servers") and
          all(name in servers for name in language["language-servers"]))
    for name in language.get("language-servers", []):
        server = servers.get(name, {})
        check("Helix: the server's keys are Helix's",
              set(server) <= {"command", "args", "config", "timeout", "environment"})
        check("Helix: the server is kinsmith lsp",
              [server.get("command")] + server.get("args", []) == ["kinsmith", "lsp"])

# Kate: {"servers": {NAME: {"command": [...], "highlightingModeRegex": ...}}}, the server picked
# by the name of the document's highlighting, which is that of the package's definition.
kate = json.loads(block("Kate", "json"))
mode = ElementTree.parse(kate_syntax).getroot().get("name")
check("Kate: only servers", set(kate) == {"servers"})
check("Kate: one server", len(kate.get("servers", {})) == 1)
for server in kate.get("servers", {}).values():
    check("Kate: the server's keys are Kate's",
          set(server) <= {"command", "url", "rootIndicationFileNames", "root",
                          "highlightingModeRegex", "initializationOptions", "settings",
                          "useWorkspace"})
    check("Kate: the server is kinsmith lsp", server.get("command") == ["kinsmith", "lsp"])
    check(f"Kate: the server is picked for the highlighting \"{mode}\"",
          re.fullmatch(server.get("highlightingModeRegex", ""), mode) is not None)

if problems:
    sys.exit("editor-setups.py: " + "; ".join(problems))
