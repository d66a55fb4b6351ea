#!/usr/bin/env python3
"""Checks tarvel-cli's --json objects against its JSON Schema.

Usage: validate_json.py SCHEMA CASES
       validate_json.py SCHEMA --folder DIR
CASES holds one case a line: a name, a tab, and the object as the tool wrote it. Every error is
printed with its case's name; the exit status is 1 when any object is invalid or not JSON.
With --folder DIR each file in DIR is such a file, and is removed once read, so the next run of
the tests finds only its own (ctest's CliJsonSchema, after the cli cases); no DIR, no objects.
"""
import json
import os
import sys

import jsonschema


def main() -> int:
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    taken = sys.argv[2] == "--folder"
    if taken:
        folder = sys.argv[3]
        names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        files = [os.path.join(folder, name) for name in names]
    else:
        files = [sys.argv[2]]
    lines = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            lines.extend(f)
        if taken:
            os.remove(path)
    failed = 0
    for line in lines:
        name, _, text = line.rstrip("\n").partition("\t")
        try:
            instance = json.loads(text)
        except json.JSONDecodeError as error:
            print(f"{name}: not JSON: {error}: {text}")
            failed += 1
            continue
        for error in validator.iter_errors(instance):
            path = "/".join(str(p) for p in error.absolute_path)
            print(f"{name}: {path}: {error.message[:300]}")
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
