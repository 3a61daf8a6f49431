#!/usr/bin/env python3
"""The data check passes on the game's data and fails on each kind of money machine."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TOOL = os.path.join(ROOT, "tools", "check_data.py")


def run(data):
    return subprocess.run([sys.executable, TOOL, data], capture_output=True, text=True)


class CheckData(unittest.TestCase):
    def test_the_game_data_has_no_money_machine(self):
        r = run(os.path.join(ROOT, "data"))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        for row in ["case 1", "case 3", "contract simple", "contract pink*"]:
            self.assertIn(row, r.stdout)

    def test_a_loop_fails_and_names_itself(self):
        def price(items, knife_id, value):
            items[knife_id]["knifePrice"] = value

        def stattrack_purple_cells(layout):
            for e in walk(layout):
                if e.get("name") == "cell_purple":
                    e["children"] = [{"name": "stat"}]

        cases = [
            # The cheapest pink back at its old price: ten of it trade up to a red worth more.
            ("catalogue.json", lambda c: price(c["items"], 38, 320), "contract pink:"),
            # A cheap purple: a hundred of them trade up, through ten pinks, to a red.
            ("catalogue.json", lambda c: price(c["items"], 36, 60), "contract purple:"),
            # Dear pinks in case 1 make its drops sell for more than the case costs.
            ("catalogue.json", lambda c: [price(c["items"], i, 4000) for i in (60, 61, 62)],
             "case 1:"),
            # Every purple cell StatTrack: case 1's drops sell at full price.
            ("layout/opening.json", stattrack_purple_cells, "case 1:"),
        ]
        for path, change, named in cases:
            with self.subTest(named=named, path=path), tempfile.TemporaryDirectory() as tmp:
                data = os.path.join(tmp, "data")
                shutil.copytree(os.path.join(ROOT, "data"), data)
                with open(os.path.join(data, path), encoding="utf-8") as f:
                    doc = json.load(f)
                change(doc)
                with open(os.path.join(data, path), "w", encoding="utf-8") as f:
                    json.dump(doc, f)
                r = run(data)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn("  " + named, r.stdout)

    def test_a_missing_or_damaged_contract_column_fails(self):
        for change in (lambda t: t["columns"].pop("pink*"),
                       lambda t: t["columns"].update({"blue": []})):
            with self.subTest(), tempfile.TemporaryDirectory() as tmp:
                data = os.path.join(tmp, "data")
                shutil.copytree(os.path.join(ROOT, "data"), data)
                path = os.path.join(data, "contract.json")
                with open(path, encoding="utf-8") as f:
                    table = json.load(f)
                change(table)
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(table, f)
                r = run(data)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn("contract.json", r.stdout)


def walk(e):
    if isinstance(e, dict):
        yield e
        for c in e.get("children", []):
            yield from walk(c)
    elif isinstance(e, list):
        for c in e:
            yield from walk(c)


if __name__ == "__main__":
    unittest.main()
