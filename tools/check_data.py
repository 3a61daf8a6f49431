#!/usr/bin/env python3
"""Validate the game data in data/ (catalogue, cases, settings).

Usage: tools/check_data.py [DATA_DIR]

Prints the economy table (each case and each contract column: expected sale
value, what the drops are worth when sold or traded on, cost), then every
problem found. Exits with status 1 when anything is wrong, 0 otherwise: a case
or a contract that gains coins on average is a money machine and fails.

Sale values follow the game: an item is stored at its catalogue price (twice
that for StatTrack) and sells for half of what is stored, so a plain drop
sells for half its price and a StatTrack one for its price. The contract
columns are the game's own, from contract.json; the case prices come from
cases.json and the shop's pages from shop.json.
"""
import glob
import json
import os
import re
import statistics
import sys

RARITIES = ["simple", "aqua", "blue", "purple", "pink", "red"]
POOL_OF = {"simpleW": "simple", "aquaW": "aqua", "blueW": "blue",
           "fioletW": "purple", "pinkW": "pink", "redW": "red"}
SHAPES = {"blade", "pistol", "rifle", "smg", "shotgun", "sniper", "gloves", "axe", "bow", "hammer"}
PATTERNS = {"solid", "stripes", "camo", "flame", "dots", "waves", "hex", "marble", "circuit", "stars"}
ITEM_KEYS = ["knifeID", "SpriteName", "knifePrice", "type", "weapName", "bought", "statrack", "art"]
CATALOGUE_SIZE = 167

# Ten-for-one contract: rarity given -> result ids (including the rows the draw never reaches).
# Each result must be exactly one class above the items given.
CONTRACT = {
    "simple": [4, 5, 6, 7, 40, 41, 42, 43, 76, 77, 78, 79, 130, 131, 132, 133],
    "aqua": [8, 9, 10, 11, 44, 45, 46, 47, 80, 81, 82, 83, 134, 135, 136, 137, 111],
    "blue": [12, 13, 14, 48, 49, 50, 84, 85, 86, 112, 113],
    "purple": [15, 16, 17, 51, 52, 53, 87, 88, 89, 114, 115],
    "pink": [18, 19, 32, 33, 34, 35, 54, 55, 68, 69, 70, 71, 90, 91, 104, 105, 106, 107,
             116, 144, 145, 158, 159, 160, 161],
}
# The game's drawn columns, by their name in contract.json. StatTrack items of every rarity
# but "pink" draw from the plain column and get a StatTrack result.
STATTRACK_COLUMNS = {"pink": "pink*"}
# A contract of the ten cheapest inputs must pay back at least this share of their cost on
# average, so the contract stays worth a thought.
CONTRACT_RETURN_FLOOR = 0.3

CASE_RANGES = [range(0, 8), range(8, 15), range(15, 23), range(23, 34)]
ROLL_SIZES = [  # pictures drawn from fioletW, pinkW, redW
    (5, 3, 2), (4, 3, 2), (4, 4, 2), (4, 2, 2)]
ROLL_ODDS = (0.901, 0.098, 0.001)
FREE_CASE_VALUE = (40, 250)      # expected catalogue price of a case-0 drop
PAID_CASE_VALUE = (1.1, 1.6)     # expected catalogue price / case price

MIN_PER_RARITY = 15

problems = []


def fail(msg):
    problems.append(msg)


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        fail(f"{path}: cannot read: {e}")
        return None


def check_catalogue(items):
    """Check every entry; return False when the table is too broken for the other checks."""
    usable = True
    if len(items) != CATALOGUE_SIZE:
        fail(f"catalogue has {len(items)} entries, expected {CATALOGUE_SIZE}")
    seen_sprites, seen_names = set(), set()
    for pos, it in enumerate(items):
        where = f"catalogue[{pos}]"
        if list(it.keys()) != ITEM_KEYS:
            fail(f"{where}: keys {list(it.keys())}, expected {ITEM_KEYS}")
            usable = False
            continue
        if it["knifeID"] != pos:
            fail(f"{where}: knifeID {it['knifeID']}, expected {pos}")
            usable = False
        sprite = it["SpriteName"]
        if not isinstance(sprite, str) or not re.fullmatch(r"[a-z0-9_]+", sprite):
            fail(f"{where}: bad SpriteName {sprite!r}")
        elif sprite in seen_sprites:
            fail(f"{where}: duplicate SpriteName {sprite}")
            usable = False
        seen_sprites.add(sprite)
        name = it["weapName"]
        if not isinstance(name, str) or not name.strip() or not name.isascii():
            fail(f"{where}: bad weapName {name!r}")
        elif name.lower() in seen_names:
            fail(f"{where}: duplicate weapName {name}")
        seen_names.add(str(name).lower())
        if not isinstance(it["knifePrice"], int) or isinstance(it["knifePrice"], bool) or it["knifePrice"] <= 0:
            fail(f"{where}: bad knifePrice {it['knifePrice']!r}")
            usable = False
        if it["type"] not in RARITIES:
            fail(f"{where}: bad type {it['type']!r}")
        if it["bought"] is not False or it["statrack"] is not False:
            fail(f"{where}: bought and statrack must be false")
        art = it["art"]
        if not isinstance(art, dict) or set(art) != {"shape", "primary", "secondary", "pattern"}:
            fail(f"{where}: bad art {art!r}")
            continue
        if art["shape"] not in SHAPES:
            fail(f"{where}: bad shape {art['shape']!r}")
        if art["pattern"] not in PATTERNS:
            fail(f"{where}: bad pattern {art['pattern']!r}")
        for k in ("primary", "secondary"):
            if not isinstance(art[k], str) or not re.fullmatch(r"#[0-9a-f]{6}", art[k]):
                fail(f"{where}: bad {k} colour {art[k]!r}")
        if art["primary"] == art["secondary"]:
            fail(f"{where}: primary and secondary colours are the same")
    return usable


def rarity_prices(items):
    by = {r: [] for r in RARITIES}
    for it in items:
        if it.get("type") in by:
            by[it["type"]].append(it["knifePrice"])
    return by


def check_rarities(items):
    by = rarity_prices(items)
    print("rarity   count     mean   median")
    for r in RARITIES:
        ps = by[r]
        if len(ps) < MIN_PER_RARITY:
            fail(f"only {len(ps)} {r} items (want at least {MIN_PER_RARITY})")
        if ps:
            print(f"{r:7} {len(ps):6} {statistics.mean(ps):8.0f} {statistics.median(ps):8.0f}")
    for stat in (statistics.mean, statistics.median):
        vals = [stat(by[r]) for r in RARITIES if by[r]]
        if any(a >= b for a, b in zip(vals, vals[1:])):
            fail(f"{stat.__name__} price does not rise with rarity: {[round(v) for v in vals]}")


def check_contract(items):
    """Every row of the table, drawn or not, gives an item one class above the ten given."""
    for given, ids in CONTRACT.items():
        want = RARITIES[RARITIES.index(given) + 1]
        for i in ids:
            if not 0 <= i < len(items):
                fail(f"contract {given}: result id {i} not in the catalogue")
            elif items[i]["type"] != want:
                fail(f"contract {given}: result id {i} is {items[i]['type']}, expected {want}")


def read_columns(data):
    """The drawn columns of the game's contract table, keyed by (rarity, StatTrack)."""
    path = os.path.join(data, "contract.json")
    table = load(path)
    named = table.get("columns", {}) if isinstance(table, dict) else {}
    columns = {}
    for rarity in RARITIES[:-1]:
        for stat, name in ((False, rarity), (True, STATTRACK_COLUMNS.get(rarity, rarity))):
            ids = named.get(name)
            if not isinstance(ids, list) or not ids or not all(isinstance(i, int) for i in ids):
                fail(f"{path}: column {name!r} is not a list of catalogue ids")
            else:
                columns[(rarity, stat)] = ids
    return columns


def stattrack_cells(layout_dir):
    """Which strip cells are StatTrack: the cell template of a class carries a child for it."""
    found = {}
    for path in sorted(glob.glob(os.path.join(layout_dir, "*.json"))):
        stack = [load(path)]
        while stack:
            e = stack.pop()
            if isinstance(e, list):
                stack += e
            elif isinstance(e, dict):
                name = e.get("name")
                if e.get("template") and isinstance(name, str) and name[5:] in RARITIES \
                        and name.startswith("cell_"):
                    found[name[5:]] = bool(e.get("children"))
                stack.append(e.get("children", []))
    for r in ("purple", "pink", "red"):
        if r not in found:
            fail(f"{layout_dir}: no strip cell template cell_{r}")
    return found


def sale(price, stattrack):
    return (2 * price if stattrack else price) // 2


def kind(rarity, stattrack):
    return rarity + ("*" if stattrack else "")


def check_economy(items, cases, columns, stat_cells):
    """No case and no contract gains coins on average, even when results are traded on."""
    cheapest = {r: min(ps) for r, ps in rarity_prices(items).items() if ps}
    trade = {}  # (rarity, StatTrack) -> (expected sale, expected worth) of one contract

    def worth(item, stattrack):
        own = sale(item["knifePrice"], stattrack)
        t = trade.get((item["type"], stattrack))
        return max(own, t[1] / 10) if t else own

    contracts = []
    # Results are one class up, so walking down from the top knows their own trade first.
    for rarity in reversed(RARITIES):
        for stat in (True, False):
            ids = columns.get((rarity, stat))
            if not ids or rarity not in cheapest:
                continue
            if not all(0 <= i < len(items) for i in ids):
                fail(f"contract {kind(rarity, stat)}: a result id is not in the catalogue")
                continue
            results = [items[i] for i in ids]
            e_sale = statistics.mean(sale(it["knifePrice"], stat) for it in results)
            e_worth = statistics.mean(worth(it, stat) for it in results)
            trade[(rarity, stat)] = (e_sale, e_worth)
            # StatTrack inputs are valued as the shop would offer them, at twice the price.
            cost = 10 * cheapest[rarity] * (2 if stat else 1)
            contracts.insert(0, (f"contract {kind(rarity, stat)}", cost, e_sale, e_worth))
            if e_worth >= cost:
                fail(f"contract {kind(rarity, stat)}: ten of the cheapest inputs cost {cost} in the "
                     f"shop and give {e_worth:.1f} on average (sold or traded on)")
            if e_sale < CONTRACT_RETURN_FLOOR * cost:
                fail(f"contract {kind(rarity, stat)}: gives back only {e_sale:.1f} of {cost} "
                     f"(floor {CONTRACT_RETURN_FLOOR})")
    rows = []
    by_sprite = {it["SpriteName"]: it for it in items}
    for c in cases:
        n = c.get("number")
        pools = c.get("pools", {})
        if n not in range(len(ROLL_SIZES)) or set(pools) != set(POOL_OF):
            continue
        e_sale = e_worth = 0.0
        for pool, size, odds in zip(("fioletW", "pinkW", "redW"), ROLL_SIZES[n], ROLL_ODDS):
            drawn = [by_sprite[s] for s in pools[pool][:size] if s in by_sprite]
            if len(drawn) != size:
                break
            stat = stat_cells.get(POOL_OF[pool], False)
            e_sale += odds * statistics.mean(sale(it["knifePrice"], stat) for it in drawn)
            e_worth += odds * statistics.mean(worth(it, stat) for it in drawn)
        else:
            price = c.get("price", 0)
            rows.append((f"case {n}", price, e_sale, e_worth))
            if price and e_worth >= price:
                fail(f"case {n}: a drop gives {e_worth:.1f} on average (sold or traded on), "
                     f"the case costs {price}")
    print("\neconomy             cost   E[sale]  E[worth]  worth/cost")
    print("(E[worth]: the drop or result sold, or traded on in a contract where that gives more;")
    print(" a contract's cost: ten of its cheapest inputs in the shop; case 0 is paid by a video)")
    for what, cost, e_sale, e_worth in rows + contracts:
        rel = f"{e_worth / cost:10.2f}" if cost else "         -"
        print(f"{what:17} {cost:6} {e_sale:9.1f} {e_worth:9.1f} {rel}")


def check_cases(cases, items):
    by_sprite = {it["SpriteName"]: it for it in items}
    if [c.get("number") for c in cases] != [0, 1, 2, 3]:
        fail(f"cases must be numbered 0..3 in order, got {[c.get('number') for c in cases]}")
        return
    print("\ncase  price  E[price]  E/price")
    for c in cases:
        n = c["number"]
        where = f"case {n}"
        if not isinstance(c.get("price"), int) or c["price"] < 0 or (n == 0) != (c["price"] == 0):
            fail(f"{where}: price {c.get('price')!r}, expected a whole number, 0 for case 0 only")
        if c.get("picture") != f"case{n}":
            fail(f"{where}: picture {c.get('picture')!r}, expected 'case{n}'")
        if not isinstance(c.get("name"), str) or not c["name"].strip():
            fail(f"{where}: missing name")
        pools = c.get("pools", {})
        if set(pools) != set(POOL_OF):
            fail(f"{where}: pools {sorted(pools)}, expected {sorted(POOL_OF)}")
            continue
        all_pool = []
        for pool, rarity in POOL_OF.items():
            for s in pools[pool]:
                it = by_sprite.get(s)
                if it is None:
                    fail(f"{where}: {pool} picture {s} is not in the catalogue")
                elif it["type"] != rarity:
                    fail(f"{where}: {pool} picture {s} is {it['type']}, expected {rarity}")
            if len(set(pools[pool])) != len(pools[pool]):
                fail(f"{where}: {pool} lists a picture twice")
            all_pool += pools[pool]
        expect = 0.0
        for pool, size, odds in zip(("fioletW", "pinkW", "redW"), ROLL_SIZES[n], ROLL_ODDS):
            drawn = pools[pool][:size]
            if len(drawn) < size:
                fail(f"{where}: {pool} holds {len(drawn)} pictures, the roll needs {size}")
                continue
            prices = [by_sprite[s]["knifePrice"] for s in drawn if s in by_sprite]
            if len(prices) == size:
                expect += odds * sum(prices) / size
        price = c.get("price", 0) if isinstance(c.get("price"), int) else 0
        rel = f"{expect / price:7.2f}" if price else "      -"
        print(f"{n:4} {price:6} {expect:9.1f} {rel}")
        if price == 0:
            if not FREE_CASE_VALUE[0] <= expect <= FREE_CASE_VALUE[1]:
                fail(f"{where}: expected drop price {expect:.1f} outside {FREE_CASE_VALUE}")
        else:
            lo, hi = PAID_CASE_VALUE
            if not lo * price <= expect <= hi * price:
                fail(f"{where}: expected drop price {expect:.1f} outside {lo}..{hi} x {price}")
        large = c.get("large", [])
        if len(set(large)) != len(large):
            fail(f"{where}: large lists a picture twice")
        want = set(all_pool) | {items[i]["SpriteName"] for i in CASE_RANGES[n] if i < len(items)}
        if set(large) != want:
            for what, names in (("is missing", want - set(large)), ("has extra", set(large) - want)):
                if names:
                    fail(f"{where}: large {what} {sorted(names)}")


def check_shop(items, shop):
    pages = shop.get("pages", []) if isinstance(shop, dict) else []
    if not pages:
        fail("shop.json: no pages")
    for page, ids in enumerate(pages, 1):
        kinds = {items[i]["type"] for i in ids if i < len(items)}
        if len(kinds) < 4:
            fail(f"shop page {page} shows only {sorted(kinds)}")


def check_settings(settings, items):
    by_sprite = {it["SpriteName"]: it for it in items}
    for key in ("backend", "chatHost", "chatPort", "chatRoom", "appVersion", "achievements",
                "leaderboard", "links", "adsAppKey", "bundle"):
        if key not in settings:
            fail(f"settings: missing {key}")
    ach = settings.get("achievements", {})
    want = [f"achiv{i}" for i in range(1, 18)]
    if sorted(ach) != sorted(want):
        fail(f"settings: achievements must be exactly {want[0]}..{want[-1]}")
    ids = list(ach.values()) + [settings.get("leaderboard", "")]
    for v in ids:
        if not isinstance(v, str) or not re.fullmatch(r"[A-Za-z0-9]{18}", v):
            fail(f"settings: game-services id {v!r} is not 18 letters and digits")
    if len(set(ids)) != len(ids):
        fail("settings: game-services ids are not unique")
    bundle = settings.get("bundle", {})
    item = by_sprite.get(bundle.get("item"))
    if item is None or item["type"] != "pink":
        fail(f"settings: bundle item {bundle.get('item')!r} must be a pink catalogue item")
    if not isinstance(bundle.get("coins"), int) or bundle.get("coins", 0) <= 0:
        fail("settings: bundle coins must be a positive integer")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    cat = load(os.path.join(data, "catalogue.json"))
    cases = load(os.path.join(data, "cases.json"))
    settings = load(os.path.join(data, "settings.json"))
    items = cat.get("items", []) if isinstance(cat, dict) else []
    if check_catalogue(items) and items:
        check_rarities(items)
        check_contract(items)
        check_shop(items, load(os.path.join(data, "shop.json")))
        if isinstance(cases, dict):
            check_cases(cases.get("cases", []), items)
            check_economy(items, cases.get("cases", []), read_columns(data),
                          stattrack_cells(os.path.join(data, "layout")))
        if isinstance(settings, dict):
            check_settings(settings, items)
    if problems:
        print(f"\n{len(problems)} problem(s):")
        for p in problems:
            print("  " + p)
        return 1
    print("\ndata OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
