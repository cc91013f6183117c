#!/usr/bin/env python3
"""Writes the walkthrough that plays the whole game in one run as a player would:
from the boot scene through the menu and the level selection to police level 0,
then every police level in turn, the way into family mode at the end of police
level 14, every family level, the final popup and home.

    python3 tools/walkthroughs/make_full_game.py --out FILE   # write it to FILE
    python3 tools/walkthroughs/make_full_game.py              # print it

The ctest walkthrough_full_game (tests/RunFullGame.cmake) writes it afresh into
the build folder and plays it headless, so it always follows the level
walkthroughs as they are; nothing generated is kept in the tree.

Each level is played by the steps of its own walkthrough (tests/walkthroughs/
police_NN.vms, family_NN.vms), read from those files every time this runs, so the
long walkthrough follows them as they change. Between levels it goes on as a player
does: the rating popup's "later" where one comes up (levels 4, 8 and 12, while she
has not rated), the success box's continue and next, the loading scene, and the
next level taken from the stored progress. Two things in a level's steps change in
the long run: its "# args:" line goes (the run starts at the boot scene), and a
check of the coin total against one level's 200 is made against the total so far.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
WALKTHROUGHS = os.path.join(ROOT, "tests", "walkthroughs")
LEVELS_PER_MODE = 15
COINS_PER_LEVEL = 200
MODES = [(0, "police", "Police"), (1, "family", "Family")]

COINS = re.compile(r"(TotalMoney\s+(?:==|>=|<=|!=|<|>)\s+)%d\b" % COINS_PER_LEVEL)


def rated_popup(level):
    """The level controller offers the rating popup instead of the success box on every
    fourth level after the first, until she has rated (she never rates in this run)."""
    return level != 0 and level % 4 == 0


def level_steps(mode, name, level, coins_before):
    path = os.path.join(WALKTHROUGHS, "%s_%02d.vms" % (name, level))
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    args = "# args: --mode %d --level %d" % (mode, level)
    first = lines[0].strip() if lines else ""
    if not first.startswith(args):
        sys.exit("%s: the first line must start with %r" % (os.path.relpath(path, ROOT), args))
    body = lines[1:]
    if first != args:
        # Start options (a stored setting, say) cannot be given in the middle of one run.
        print("%s: start options %r do not carry over into the whole-game run"
              % (os.path.relpath(path, ROOT), first[len(args):].strip()), file=sys.stderr)
        body = ["# (this level's walkthrough starts with %s; the whole-game run does not)" % first[len(args):].strip()] + body
    total = coins_before + COINS_PER_LEVEL
    body = [COINS.sub(lambda m: m.group(1) + str(total), line) for line in body]
    return path, body


def has_step(body, prefix):
    return any(line.strip().startswith(prefix) for line in body)


def after_level(mode, level, body):
    """What a player does once the level is won, unless the level's own steps did it."""
    out = []
    last = level == LEVELS_PER_MODE - 1
    if rated_popup(level) and not has_step(body, "tap PopupCanvas/RateBox"):
        out += ["wait-until expect-interactable PopupCanvas/RateBox/Stars/Later true timeout 10",
                "tap PopupCanvas/RateBox/Stars/Later"]
    if not has_step(body, "tap PopupCanvas/SuccessBox/Prompt/Later"):
        out += ["wait-until expect-interactable PopupCanvas/SuccessBox/Prompt/Later true timeout 10",
                "tap PopupCanvas/SuccessBox/Prompt/Later"]
    if not last:
        if not has_step(body, "tap PopupCanvas/SuccessBox/Result/Next"):
            out += ["wait-until expect-interactable PopupCanvas/SuccessBox/Result/Next true timeout 3",
                    "tap PopupCanvas/SuccessBox/Result/Next"]
        out += ["wait-until expect-scene Loading timeout 3",
                "wait-until expect-scene MainScene timeout 15",
                "expect-setting CurrentMode == %d" % mode,
                "expect-setting Level == %d" % (level + 1)]
    elif mode == 0:
        out += ["# Police mode is complete: on into family mode."]
        if not has_step(body, "tap PopupCanvas/ModeCompletePopup/FamilyMode"):
            out += ["wait-until expect-interactable PopupCanvas/ModeCompletePopup/FamilyMode true timeout 3",
                    "tap PopupCanvas/ModeCompletePopup/FamilyMode"]
        out += ["wait-until expect-scene Loading timeout 3",
                "wait-until expect-scene MainScene timeout 15",
                "expect-setting CurrentMode == 1",
                "expect-setting Level == 0",
                "expect-setting CL_Police >= %d" % LEVELS_PER_MODE]
    else:
        out += ["# The last level: the final popup, and home."]
        if not has_step(body, "tap PopupCanvas/FinalPopup/Home"):
            out += ["wait-until expect-interactable PopupCanvas/FinalPopup/Home true timeout 3",
                    "tap PopupCanvas/FinalPopup/Home"]
        out += ["wait-until expect-scene splash timeout 3",
                "wait-until expect-scene MainMenu timeout 20"]
    return out


def build():
    out = [
        "# args: --scene splash",
        "# Written by tools/walkthroughs/make_full_game.py from the level walkthroughs.",
        "# The whole game in one run, as a player plays it: the boot and the menu, police levels 0 to 14 in a row,",
        "# the way into family mode, family levels 0 to 14, the final popup and home. Each level is played by the",
        "# steps of its own walkthrough; progress and coins carry over from level to level in the store.",
        "consent-answer consent",
        "wait-until expect-ad app-open showing timeout 15",
        "ad-close",
        "wait-until expect-scene MainMenu timeout 10",
        "wait-until expect-active RewardCanvas/RewardsPanel true timeout 3",
        "tap RewardCanvas/RewardsPanel/Close",
        "wait-until expect-interactable MainCanvas/Play true timeout 3",
        "tap MainCanvas/Play",
        "wait-until expect-scene LevelSelector timeout 5",
        'wait-until expect-interactable "SelectorCanvas/ModesPanel/Modes/Mode 0" true timeout 3',
        'tap "SelectorCanvas/ModesPanel/Modes/Mode 0"',
        'wait-until expect-interactable "SelectorCanvas/LevelPanel/LevelView/Levels/Level 0" true timeout 3',
        'tap "SelectorCanvas/LevelPanel/LevelView/Levels/Level 0"',
        "wait-until expect-scene Loading timeout 3",
        "wait-until expect-scene MainScene timeout 15",
        "expect-setting CurrentMode == 0",
        "expect-setting Level == 0",
    ]
    coins = 0
    for mode, name, title in MODES:
        for level in range(LEVELS_PER_MODE):
            path, body = level_steps(mode, name, level, coins)
            out += ["", "# ---- %s level %d (steps from tests/walkthroughs/%s)" % (title, level, os.path.basename(path))]
            out += body
            coins += COINS_PER_LEVEL
            out += ["# ---- %s level %d won" % (title, level)]
            out += after_level(mode, level, body)
    out += ["", "# The whole game played: both modes complete, every level paid.",
            "expect-setting CL_Police >= %d" % LEVELS_PER_MODE,
            "expect-setting CL_Family >= %d" % LEVELS_PER_MODE,
            "expect-setting TotalMoney == %d" % coins,
            "expect-no-error"]
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    text = build()
    if not args:
        sys.stdout.write(text)
    elif len(args) == 2 and args[0] == "--out":
        with open(args[1], "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.exit("usage: make_full_game.py [--out FILE]")


if __name__ == "__main__":
    main()
