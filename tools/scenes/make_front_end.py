#!/usr/bin/env python3
"""Writes the front end's scenes: the boot scene "splash", the main menu
"MainMenu" and the level selection "LevelSelector" (assets/scenes/).

Every screen is laid out on a 1920 x 1080 canvas from a few helpers (panel,
button, label), so the art can be re-skinned by changing colours and
sprites here. Run it again after changing it:

    python3 tools/scenes/make_front_end.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_main_scene import skin  # noqa: E402  (the gameplay scene's dressing, with the tables below)

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(ROOT, "assets", "scenes")

# The front end's colours.
INK = "#14202e"          # backgrounds
PANEL = "#1f3b5c"        # popups and panels
ACCENT = "#f2b134"       # coins, bars, the play button
BLUE = "#2d6cdf"         # ordinary buttons
GREEN = "#3f9f5a"        # yes, collect, on
RED = "#c8463a"          # no, off, reset
GREY = "#5d6270"         # secondary buttons
DIM = [0, 0, 0, 0.65]    # the backdrop behind popups

# The interface's pictures (tools/sprites/make_interface_sprites.py) for the colours above:
# buttons by colour, panels and the dark bars by colour, icons beside the captions by id.
SKIN_BUTTONS = {BLUE: "blue", GREEN: "green", RED: "red", GREY: "grey", ACCENT: "orange"}
SKIN_PANELS = {PANEL: "panel_navy", "#00000080": "bar"}
SKIN_ICONS = {
    "settings": ("settings", "Settings", "right"), "rate": ("star", "Rate us", "right"),
    "freecoins": ("coin", "Free coins", "right"), "exit": ("back", "Exit", "right"),
    "reset": ("replay", "Reset", "right"), "rewardclose": ("back", "Close", "right"),
    "settingclose": ("back", "Close", "right"), "menuback": ("back", "Back", "right"),
    "levelback": ("back", "Back", "right"), "moregames": ("games", "More games", "right"),
    "share": ("share", "Share", "right"), "privacy": ("lock", "Privacy", "right"),
    "consentoptions": ("info", "Ad choices", "right"),
}
# The daily gift's tall day tiles keep their flat faces (a button picture would stretch).
SKIN_KEEP = ["day%d" % d for d in range(1, 8)]

CLICK = "audio:ui/click"
MUSIC = "audio:music/theme_loop"


# --- Helpers -------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "AnchorMin": list(anchor), "AnchorMax": list(anchor_max or anchor),
            "Pivot": list(pivot), "AnchoredPosition": list(pos), "SizeDelta": list(size)}


def full():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def image(colour="#ffffff", **fields):
    c = {"type": "Image", "Colour": colour}
    c.update(fields)
    return c


def text(value, size=44, colour="#ffffff", align="MiddleCenter"):
    return {"type": "Text", "Text": value, "FontSize": size, "Colour": colour, "Alignment": align,
            "PointerTarget": False}


def binding(target, method, arg=None):
    b = {"target": target, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def button(oid, name, caption, clicks, pos, size=(360, 120), colour=BLUE, anchor=(0.5, 0.5), active=True,
           font=44, sprite=None, extra=None):
    """A button with a caption; `clicks` is a list of bindings run in order."""
    img = image(colour) if sprite is None else image("#ffffff", Sprite=sprite)
    comps = [rect(anchor, pos, size), img, {"type": "Button", "OnClick": clicks}]
    if extra:
        comps += extra
    return {"id": oid, "name": name, "active": active, "components": comps,
            "children": [{"name": "Label", "components": [full(), text(caption, font)]}]}


def label(name, value, pos, size=(1200, 100), font=48, colour="#ffffff", oid=None, anchor=(0.5, 0.5)):
    o = {"name": name, "components": [rect(anchor, pos, size), text(value, font, colour)]}
    if oid:
        o["id"] = oid
    return o


def panel(oid, name, size, children, colour=PANEL, active=False, pos=(0, 0), extra=None):
    comps = [rect((0.5, 0.5), pos, size), image(colour)]
    if extra:
        comps += extra
    return {"id": oid, "name": name, "active": active, "components": comps, "children": children}


def backdrop(oid, name, active=False):
    return {"id": oid, "name": name, "active": active, "components": [full(), image(DIM)]}


def canvas(oid, name, order, children, active=True, extra=None):
    comps = [{"type": "Canvas", "SortOrder": order}]
    if extra:
        comps += extra
    return {"id": oid, "name": name, "active": active, "components": comps, "children": children}


def save_notice_canvas():
    """The one-time notice that progress cannot be saved, above everything else:
    a player can spend a long time in the menus, so they carry it like the game does."""
    return canvas("savecanvas", "SaveCanvas", 20, [
        {"id": "savenotice", "name": "SaveNotice", "active": False,
         "components": [rect((0.5, 1), (0, -90), (1100, 110)), image("#8c1a1ae6", PointerTarget=False)],
         "children": [{"id": "savenoticetext", "name": "Text", "components": [full(), text("", 40)]}]}],
        extra=[{"type": "SaveProblemNotice", "Panel": "@savenotice", "Label": "@savenoticetext:Text"}])


def camera(colour):
    return {"name": "Camera", "components": [{"type": "Camera", "Background": colour}]}


def bar(oid_back, oid_fill, pos, size=(1000, 48), extra=None):
    fill = [rect((0.5, 0.5), pos, size), image(ACCENT, FillMethod="Horizontal", FillAmount=0, PointerTarget=False)]
    if extra:
        fill += extra
    return [{"id": oid_back, "name": "BarBack", "components": [rect((0.5, 0.5), pos, size), image("#2a3442", PointerTarget=False)]},
            {"id": oid_fill, "name": "Bar", "components": fill}]


def ad_loading_panel():
    """The short ad loading panel, kept across scene loads (the newest one wins)."""
    return {"id": "adload", "name": "AdLoad",
            "components": [{"type": "AdLoad", "loadingCanvas": "@adoverlay:Canvas", "loadingFiller": "@adfiller:Image"}],
            "children": [canvas("adoverlay", "Overlay", 50, [
                # The overlay takes every tap while it is up, so nothing opens twice behind it.
                {"name": "Dim", "components": [full(), image([0, 0, 0, 0.75])]},
                label("Text", "Loading...", (0, 60), font=56),
                {"name": "BarBack", "components": [rect((0.5, 0.5), (0, -40), (800, 40)), image("#2a3442", PointerTarget=False)]},
                {"id": "adfiller", "name": "Filler",
                 "components": [rect((0.5, 0.5), (0, -40), (800, 40)),
                                image(ACCENT, FillMethod="Horizontal", FillAmount=0, PointerTarget=False)]}])]}


def loading_screen(oid, scene_to_load, caption):
    """A full-screen loading screen that loads `scene_to_load` when it is shown."""
    return {"id": oid, "name": "LoadingScreen", "active": False,
            "components": [full(), image(INK),
                           {"type": "LoadingScript", "loadingObj": "@" + oid, "loadingFiller": "@" + oid + "_bar",
                            "sceneToLoad": scene_to_load}],
            "children": [label("Title", caption, (0, 120), font=72)] + bar(oid + "_back", oid + "_bar", (0, -60))}


# --- splash --------------------------------------------------------------------

def splash():
    screens = canvas("screens", "Screens", 0, [
        {"id": "consent", "name": "ConsentLoading", "active": False,
         "components": [full(), image(INK)],
         "children": [label("Title", "Velmorra", (0, 140), font=110, colour=ACCENT),
                      label("Text", "Getting things ready...", (0, -60), font=52)]},
        {"id": "splashscreen", "name": "SplashLoading", "active": False,
         "components": [full(), image(INK), {"type": "LoadingBeforeMenu"}],
         "children": [label("Title", "Velmorra", (0, 200), (1400, 200), font=150, colour=ACCENT),
                      label("Subtitle", "A day on duty. A day at home.", (0, 40), font=56),
                      label("Hint", "Loading...", (0, -150), font=40, colour="#aab4c2")] +
                     bar("splash_back", "splash_bar", (0, -230),
                         extra=[{"type": "FIlAmountTween", "Time": 12.0, "startvalue": 0.0, "EndVAlue": 1.0}])},
    ])
    objects = [
        camera(INK),
        {"id": "ads", "name": "AdManager",
         "components": [{"type": "AdManagement", "enableTestMode": False, "_consentController": "@ads:AdsConsentController"},
                        {"type": "AdsConsentController"}]},
        {"id": "analytics", "name": "Analytics", "components": [{"type": "Analytics"}]},
        {"id": "music", "name": "Music",
         # MusicOn comes first: it applies the stored choices before the source starts.
         "components": [{"type": "MusicOn"},
                        {"type": "AudioSource", "Clip": MUSIC, "Loop": True, "PlayOnEnable": True, "Volume": 0.0}]},
        ad_loading_panel(),
        {"id": "boot", "name": "Boot",
         "components": [{"type": "GameLoad", "ConsentLoadingScreen": "@consent", "SplashLoadingScreen": "@splashscreen"}]},
        screens,
    ]
    return {"kind": "scene",
            "comment": "The boot scene: the ad manager and its consent step, analytics, the music player, the ad "
                       "loading panel, and the consent and splash screens. Written by tools/scenes/make_front_end.py.",
            "objects": objects}


# --- MainMenu ------------------------------------------------------------------

REWARDS = [500 * (d + 1) for d in range(7)]


def main_menu():
    menu = "@menu:MainMenu"
    reward = "@daily:DailyReward"
    coins = {"id": "coins", "name": "Coins", "components": [rect((0, 1), (230, -80), (380, 100)), image("#00000080")],
             "children": [{"name": "Icon", "components": [rect((0, 0.5), (55, 0), (70, 70)),
                                                          image("#ffffff", Sprite="sprite:ui/icon_coin", PointerTarget=False)]},
                          {"id": "coinstext", "name": "Total", "components": [rect((0, 0.5), (230, 0), (260, 90)), text("0", 52, ACCENT, "MiddleLeft")]}]}
    row = -290
    main = canvas("maincanvas", "MainCanvas", 0, [
        {"name": "Background", "components": [full(), image(INK)]},
        label("Title", "Velmorra", (0, 300), (1400, 200), font=140, colour=ACCENT),
        label("Subtitle", "A day on duty. A day at home.", (0, 190), font=48, colour="#aab4c2"),
        coins,
        button("play", "Play", "PLAY", [binding(menu, "PlayLevel")], (0, 10), (520, 170), GREEN, font=72),
        button("settings", "Settings", "SETTINGS", [binding(menu, "ShowSettingCanvas")], (-660, row), (300, 110)),
        button("rate", "Rate", "RATE US", [binding(menu, "RateUS")], (-330, row), (300, 110)),
        button("moregames", "MoreGames", "MORE GAMES", [binding(menu, "MoreGames")], (0, row), (300, 110)),
        button("share", "Share", "SHARE", [binding(menu, "Share"), binding("@menu:Share", "andriosTxtsharing")], (330, row), (300, 110)),
        button("freecoins", "FreeCoins", "FREE COINS", [binding(menu, "ButtonClickSound"), binding(reward, "ShowTarget", "@videodim"),
                                                         binding(reward, "ShowTarget", "@rewardpanel")],
               (660, row), (300, 110), ACCENT),
        button("privacy", "Privacy", "PRIVACY", [binding(menu, "Privacy")], (-200, 60), (300, 80), GREY, anchor=(1, 0), font=34),
        button("consentoptions", "ConsentOptions", "AD CHOICES", [], (-530, 60), (300, 80), GREY, anchor=(1, 0), font=34),
        button("reset", "Reset", "RESET", [binding(menu, "ButtonClickSound"), binding(reward, "ShowTarget", "@resetcanvas")],
               (200, 60), (260, 80), RED, anchor=(0, 0), font=34),
        button("exit", "Exit", "EXIT", [binding(menu, "ShowExitCanvas")], (540, 60), (260, 80), GREY, anchor=(0, 0), font=34),
        {"id": "lockedreward", "name": "RewardLocked", "active": False,
         "components": [rect((0, 1), (230, -200), (380, 90)), image("#00000080")],
         "children": [label("Text", "Next gift: tomorrow", (0, 0), (380, 90), font=34, colour="#aab4c2")]},
    ], extra=[{"type": "CanvasGroup"}])

    days = []
    for d, coins_for_day in enumerate(REWARDS):
        x = -540 + 180 * d
        days.append(button("day%d" % (d + 1), "Day %d" % (d + 1), "Day %d\n%d" % (d + 1, coins_for_day), [],
                           (x, 10), (160, 200), BLUE, font=32,
                           extra=None))
    # The reward panel's own image is the dim backdrop over the whole menu, like every other popup's,
    # so the menu's buttons neither show through round the frame nor take taps while it is up; the
    # frame is its first child. Everything on it is placed from the screen's centre, as before.
    rewards = canvas("rewardcanvas", "RewardCanvas", 4, [
        {"id": "rewardspanel", "name": "RewardsPanel", "active": False, "components": [full(), image(DIM)], "children": [
            {"name": "Frame", "components": [rect((0.5, 0.5), (0, 0), (1400, 640)), image(PANEL)]},
            label("Title", "Daily gift", (0, 230), font=64, colour=ACCENT),
            label("Hint", "Come back every day for a bigger gift!", (0, 150), font=40, colour="#aab4c2")] + days + [
            button("rewardclose", "Close", "CLOSE", [binding(reward, "HideTarget", "@rewardspanel")], (0, -230), (300, 100), GREY)]},
        backdrop("rewardblack", "Black"),
        panel("collected", "RewardCollected", (1000, 480), [
            label("Message", "", (0, 90), font=64, colour=ACCENT),
            button("collectedok", "OK", "GREAT!", [binding(reward, "HideTarget", "@collected"),
                                                   binding(reward, "HideTarget", "@rewardblack"),
                                                   binding(reward, "HideTarget", "@rewardspanel")], (0, -120), (320, 110), GREEN)]),
    ])

    music = "@settingcanvas:SettingMusic"
    settings = canvas("settingcanvas", "SettingCanvas", 5, [
        backdrop("settingdim", "Dim", active=True),
        panel("settingpanel", "Panel", (1100, 760), [
            label("Title", "Settings", (0, 290), font=64),
            label("MusicLabel", "Music", (-250, 150), (400, 100), font=48),
            button("musicturnon", "MusicOff", "OFF", [binding(menu, "ButtonClickSound"), binding(music, "OnMusic")], (200, 150), (260, 100), RED),
            button("musicturnoff", "MusicOn", "ON", [binding(menu, "ButtonClickSound"), binding(music, "OffMusic")], (200, 150), (260, 100), GREEN),
            label("SoundLabel", "Sound", (-250, 20), (400, 100), font=48),
            button("soundturnon", "SoundOff", "OFF", [binding(music, "OnSoundEffect"), binding(menu, "ButtonClickSound")], (200, 20), (260, 100), RED),
            button("soundturnoff", "SoundOn", "ON", [binding(menu, "ButtonClickSound"), binding(music, "OffSoundEffect")], (200, 20), (260, 100), GREEN),
            label("VolumeLabel", "Volume", (-250, -110), (400, 100), font=48),
            {"id": "volume", "name": "Volume",
             "components": [rect((0.5, 0.5), (160, -110), (500, 50)), image("#2a3442"),
                            {"type": "Slider", "MinValue": 0, "MaxValue": 1, "Value": 0,
                             "FillRect": "@volumefill:RectTransform", "HandleRect": "@volumehandle:RectTransform"}],
             "children": [{"id": "volumefill", "name": "Fill",
                           "components": [rect((0, 0), (0, 0), (0, 0), anchor_max=(0, 1)), image(ACCENT, PointerTarget=False)]},
                          {"id": "volumehandle", "name": "Handle",
                           "components": [rect((0, 0.5), (0, 0), (50, 80)), image("#f4f1e8", PointerTarget=False)]}]},
            button("settingclose", "Close", "CLOSE", [binding(menu, "OffSetting")], (0, -270), (320, 110), BLUE)], active=True),
    ], active=False, extra=[{"type": "SettingMusic",
                             "MusicButtons": ["@musicturnon:Button", "@musicturnoff:Button"],
                             "SoundButtons": ["@soundturnon:Button", "@soundturnoff:Button"],
                             "VolumeSlider": "@volume:Slider"}])

    exits = canvas("exitcanvas", "ExitCanvas", 5, [
        backdrop("exitdim", "Dim", active=True),
        panel("exitpanel", "Panel", (1000, 500), [
            label("Question", "Leave the game?", (0, 110), font=64),
            button("exityes", "Yes", "YES", [binding(menu, "YesExit")], (-220, -110), (320, 110), RED),
            button("exitno", "No", "NO", [binding(menu, "NOExit")], (220, -110), (320, 110), GREEN)], active=True),
    ], active=False)

    reset = canvas("resetcanvas", "ResetCanvas", 5, [
        backdrop("resetdim", "Dim", active=True),
        panel("resetpanel", "Panel", (1200, 520), [
            label("Question", "Erase all progress, coins and settings?", (0, 120), (1100, 100), font=52),
            label("Warning", "This cannot be undone.", (0, 40), font=40, colour="#aab4c2"),
            button("resetyes", "Yes", "ERASE", [binding(menu, "Reset")], (-220, -130), (320, 110), RED),
            button("resetno", "No", "KEEP", [binding(menu, "ButtonClickSound"), binding(reward, "HideTarget", "@resetcanvas")],
                   (220, -130), (320, 110), GREEN)], active=True),
    ], active=False)

    coinsvideo = "@rewardvideo:WatchVideo"
    videos = canvas("videocanvas", "VideoCanvas", 6, [
        backdrop("videodim", "Dim"),
        panel("rewardpanel", "RewardVideoPanel", (1100, 560), [
            label("Title", "Free coins", (0, 180), font=64, colour=ACCENT),
            label("Text", "Watch a short video and get 1000 coins.", (0, 70), (1000, 100), font=44),
            button("watch", "Watch", "WATCH", [binding(coinsvideo, "watchvideo")], (-220, -140), (320, 110), GREEN),
            button("nowatch", "Close", "NO, THANKS", [binding(coinsvideo, "OffTarget", "@rewardpanel")], (220, -140), (320, 110), GREY)]),
        panel("videowatched", "VideoWatched", (1000, 460), [
            label("Text", "You got 1000 coins!", (0, 80), font=60, colour=ACCENT),
            button("watchedok", "OK", "GREAT!", [binding(coinsvideo, "OffTarget", "@videowatched")], (0, -110), (320, 110), GREEN)]),
        panel("novideo", "NoVideo", (1000, 460), [
            label("Text", "No video right now. Try again later.", (0, 80), (900, 100), font=48),
            button("novideook", "OK", "OK", [binding(coinsvideo, "OffTarget", "@novideo")], (0, -110), (320, 110), BLUE)]),
        panel("notavailable", "NotAvailable", (1000, 460), [
            label("Text", "Not available yet.", (0, 80), font=52),
            button("notavailableok", "OK", "OK", [binding(menu, "Notavailablepopup")], (0, -110), (320, 110), BLUE)]),
    ])

    loading = canvas("loadingcanvas", "LoadingCanvas", 10, [loading_screen("loadingaftermenu", "LevelSelector", "Loading...")])

    objects = [
        camera(INK),
        {"id": "menu", "name": "Menu",
         "components": [{"type": "AudioSource", "PlayOnEnable": False},
                        {"type": "MainMenu", "MainCanvas": "@maincanvas:Canvas", "ExitCanvas": "@exitcanvas:Canvas",
                         "SettingCanvas": "@settingcanvas:Canvas", "dailyreward": "@rewardspanel", "rewardpanl": "@rewardpanel",
                         "LoadingAfterMenu": "@loadingaftermenu", "ButonClick": CLICK,
                         "NotAvailablePopup": "@notavailable:Image", "TotalCoins": "@coinstext:Text",
                         "ManageConsent_btn": "@consentoptions:Button"},
                        {"type": "Share"}]},
        {"id": "daily", "name": "DailyReward",
         "components": [{"type": "DailyReward", "Unlockui": "@lockedreward", "RewardsPanel": "@rewardspanel:Image",
                         "dayRewardButton": ["@day%d:Button" % (d + 1) for d in range(7)],
                         "RewardCollectedPanel": "@collected:Image", "black": "@rewardblack:Image"}]},
        {"id": "rewardvideo", "name": "RewardVideo",
         "components": [{"type": "WatchVideo", "CoinsText": "@coinstext:Text", "NotAvailPopup": "@novideo:Image",
                         "WatchVideoPopup": "@rewardpanel:Image", "VideoWatchedPopup": "@videowatched:Image",
                         "BgroundImage": "@videodim:Image", "MainCanvas": "@maincanvas:Canvas", "updatecoins": True}]},
        main, rewards, settings, exits, reset, videos, loading, save_notice_canvas(),
    ]
    return {"kind": "scene",
            "comment": "The main menu. Written by tools/scenes/make_front_end.py.",
            "objects": objects}


# --- LevelSelector ---------------------------------------------------------------

def level_selector():
    levels = "@levels:LevelManager"
    skip = "@skipvideo:WatchVideo"
    # The mode's name sits under its picture.
    mode_template = button("modetemplate", "ModeButton", "Mode", [], (0, 0), (440, 440), active=False,
                           sprite="sprite:frontend/mode_police_locked", font=52)
    mode_template["children"][0]["components"][0] = rect((0.5, 0), (0, -50), (440, 80))
    modes_panel = {"id": "modespanel", "name": "ModesPanel", "components": [full()],
                   "children": [label("Title", "Choose your day", (0, 400), font=80, colour=ACCENT),
                                {"id": "modegrid", "name": "Modes",
                                 "components": [rect((0.5, 0.5), (0, 30), (1200, 520)),
                                                {"type": "ButtonGrid", "Columns": 2, "CellSize": [440, 440], "Spacing": [120, 40]}],
                                 "children": [mode_template]},
                                button("menuback", "Back", "BACK", [binding(levels, "Back_to_Menu")], (160, -90), (240, 100), GREY,
                                       anchor=(0, 1))]}
    # The level buttons' caption sits low on the tile so the lock and skip pictures stay clear.
    level_template = button("leveltemplate", "LevelButton", "1", [], (0, 0), (200, 200), active=False,
                            sprite="sprite:frontend/level_police", font=56)
    level_template["children"][0]["components"][0] = rect((0.5, 0), (0, 36), (200, 70))
    level_panel = {"id": "levelpanel", "name": "LevelPanel", "active": False, "components": [full()],
                   "children": [label("Title", "Choose a level", (0, 400), font=72, colour=ACCENT),
                                {"id": "levelview", "name": "LevelView",
                                 "components": [rect((0.5, 0.5), (0, -20), (1400, 700)), image([1, 1, 1, 0.04]),
                                                {"type": "RectMask"},
                                                {"type": "ScrollView", "Content": "@levelgrid:RectTransform", "Horizontal": False,
                                                 "Vertical": True, "VerticalScrollbar": "@levelbar:Scrollbar"}],
                                 "children": [{"id": "levelgrid", "name": "Levels",
                                               "components": [rect((0.5, 0.5), (0, 0), (1400, 700)),
                                                              {"type": "ButtonGrid", "Columns": 5, "CellSize": [200, 200],
                                                               "Spacing": [60, 40]}],
                                               "children": [level_template]}]},
                                {"id": "levelbar", "name": "Scrollbar",
                                 "components": [rect((0.5, 0.5), (740, -20), (30, 700)), image("#2a3442"),
                                                {"type": "Scrollbar", "Direction": "BottomToTop", "Size": 1.0,
                                                 "HandleRect": "@levelbarhandle:RectTransform"}],
                                 "children": [{"id": "levelbarhandle", "name": "Handle",
                                               "components": [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)),
                                                              image("#aab4c2", PointerTarget=False)]}]},
                                button("levelback", "Back", "BACK", [binding(levels, "Back_to_Modes")], (160, -90), (240, 100), GREY,
                                       anchor=(0, 1))]}
    selector = canvas("selectorcanvas", "SelectorCanvas", 0,
                      [{"name": "Background", "components": [full(), image(INK)]}, modes_panel, level_panel],
                      extra=[{"type": "CanvasGroup"}])
    popups = canvas("popupcanvas", "PopupCanvas", 5, [
        backdrop("skipdim", "Dim"),
        panel("skipped", "LevelUnlocked", (1000, 460), [
            label("Text", "Level unlocked!", (0, 80), font=64, colour=ACCENT),
            button("skippedok", "OK", "PLAY ON", [binding(skip, "OffTarget", "@skipped")], (0, -110), (320, 110), GREEN)]),
        panel("novideo", "NoVideo", (1000, 460), [
            label("Text", "No video right now. Try again later.", (0, 80), (900, 100), font=48),
            button("novideook", "OK", "OK", [binding(skip, "OffTarget", "@novideo")], (0, -110), (320, 110), BLUE)]),
    ])
    objects = [
        camera(INK),
        {"id": "levels", "name": "LevelManager",
         "components": [{"type": "LevelManager", "WatchVideoScript": "@skipvideo:WatchVideo", "gamedata": "data:GameData",
                         "pu": "data:PrefsUtility", "ModesPanle": "@modespanel", "ModeButtonTemplate": "@modetemplate:Button",
                         "LevelPanle": "@levelpanel", "LevelButtonTemplate": "@leveltemplate:Button", "sceneName": "Loading",
                         "bar": "@levelbar:Scrollbar"}]},
        {"id": "skipvideo", "name": "SkipVideo",
         "components": [{"type": "WatchVideo", "NotAvailPopup": "@novideo:Image", "VideoWatchedPopup": "@skipped:Image",
                         "BgroundImage": "@skipdim:Image", "MainCanvas": "@selectorcanvas:Canvas", "skiplevelSelection": True}]},
        selector, popups, save_notice_canvas(),
    ]
    return {"kind": "scene",
            "comment": "The level selection. Written by tools/scenes/make_front_end.py.",
            "objects": objects}


def write(name, scene):
    skin(scene["objects"], colours=SKIN_BUTTONS, panels=SKIN_PANELS, icons=SKIN_ICONS, badges={}, keep=SKIN_KEEP)
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


def main():
    write("splash", splash())
    write("MainMenu", main_menu())
    write("LevelSelector", level_selector())


if __name__ == "__main__":
    main()
