"""The skin's one description: every window's size and shape, every control's
rectangle, what it looks like and which face pictures carry it.

The generator draws from this and writes the layout files from it, so a
button's rectangle in the INI file and the place where its look is painted
can never disagree. Nothing here draws; skin_looks.py does.

Coordinates are client pixels of the window, rectangles are (x, y, w, h).
The description is of the 100 % skin; scaled_window() gives each further
scale's windows from it.
"""

import dataclasses
from dataclasses import dataclass, field

# ---------------------------------------------------------------------------
# Vocabulary

# The five face slots of an image button, in the order the slot strings name
# them. A slot string such as "NODNX" gives the canvas letter of each slot.
ROLES = ("normal", "hover", "pressed", "disabled", "checked")

# Canvas letter -> picture state of a family.
STATES = {"N": "normal", "O": "over", "D": "down", "X": "disable"}


@dataclass(frozen=True)
class Legend:
    """What is printed on a key cap.

    style: "char" one centred glyph; "dual" shifted symbol above the main one;
    "word" a word (modifier keys); "fkey" function key; "pad" keypad digit with
    its navigation meaning below; "intl" an extra international key, named the
    way the tooltip names it; "icon" a drawn symbol; "gkey" a macro key.
    """
    main: str
    sub: str = ""
    style: str = "char"
    align: str = "center"


def ch(s):
    return Legend(s)


def dual(top, main):
    return Legend(main, top, "dual")


def word(s, align="left"):
    return Legend(s, "", "word", align)


def fkey(s):
    return Legend(s, "", "fkey")


def pad(main, sub=""):
    return Legend(main, sub, "pad")


def intl(s):
    return Legend(s, "", "intl")


def icon(name):
    return Legend(name, "", "icon")


@dataclass
class Control:
    """One skinned control of a window.

    key      the BUTTONINFO key that places it.
    rect     where it goes, in client pixels.
    kind     how it looks (a drawing in skin_looks.py), or "plain" for lists,
             edits, combo boxes and labels that the window only moves.
    family   the face family it cuts its faces from ("" for plain controls).
    slots    canvas letters for normal, hover, pressed, disabled, checked.
    prefer   which role wins when one picture serves several slots of this
             button (the first listed that the picture serves).
    field    for a combo box: the height of its closed field; rect's height
             also holds the dropped list.
    rect100  in a scaled window, the control's rectangle at 100 %.
    """
    key: str
    rect: tuple
    kind: str
    family: str = ""
    slots: str = ""
    label: str = ""
    icon: str = ""
    legend: Legend = None
    variant: str = ""
    code: int = None
    prefer: tuple = ROLES
    field: int = 0
    rect100: tuple = None

    @property
    def size100(self):
        return (self.rect100 or self.rect)[2:]

    def roles_for(self, state, family_files):
        """Roles of this button whose slot shows the picture `state` of its family."""
        picture = family_files[state]
        return [role for role, letter in zip(ROLES, self.slots)
                if family_files[STATES[letter]] == picture]

    def look_for(self, state, family_files):
        """The look this button must have in picture `state` of its family.

        A picture can serve several slots (the profile dialog's pressed picture
        is also its disabled one); the button's preference picks the look. A
        picture no slot of the button uses carries the look its name says.
        """
        roles = self.roles_for(state, family_files)
        for role in self.prefer:
            if role in roles:
                return role
        return {"normal": "normal", "over": "hover", "down": "pressed",
                "disable": "disabled"}[state]


@dataclass
class Window:
    name: str
    ini: str
    size: tuple
    corner: int                 # radius of the rounded window outline
    background: str
    mask: str
    families: dict              # family -> {state: picture file}
    controls: list = field(default_factory=list)
    link: str = ""
    face_origins: dict = field(default_factory=dict)   # BUTTONINFO2
    panels: list = field(default_factory=list)          # calm fields under plain controls
    reserved: dict = field(default_factory=dict)        # unskinned controls' places
    page_input: tuple = None    # where a single-control page's input sits
    percent: int = 100          # the scale it is laid out for

    def control(self, key, family=None):
        for c in self.controls:
            if c.key == key and (family is None or c.family == family):
                return c
        raise KeyError(key)

    def image_buttons(self):
        return [c for c in self.controls if c.kind != "plain"]


# ---------------------------------------------------------------------------
# Look and feel

ACCENT = (24, 206, 255)         # electric cyan: every interactive highlight
ACCENT_DEEP = (10, 132, 176)
DANGER = (232, 64, 64)          # record and close only
FONT_DIR_INTER = "/usr/share/fonts/opentype/inter"
FONTS = {
    "regular": FONT_DIR_INTER + "/Inter-Regular.otf",
    "medium": FONT_DIR_INTER + "/Inter-Medium.otf",
    "semibold": FONT_DIR_INTER + "/Inter-SemiBold.otf",
    "bold": FONT_DIR_INTER + "/Inter-Bold.otf",
    "cjk": "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
}

# The maker's web address for the link button. A placeholder until the maker
# names its site; the program has its own default for a skin without one.
MAKER_LINK = "https://www.vantor.example/"

# JPEG settings: fixed, so the same description always gives the same bytes;
# 4:4:4 keeps legends crisp and keeps one button's pixels out of its
# neighbours' 8x8 blocks' colour. The quality falls with the scale, since the
# larger scales would otherwise make up most of the setup (at 93 throughout
# they add 14 MB of pictures to a 4.3 MB setup), but no lower than keeps the
# ringing beside an edge within what skin_check allows (at 200 %: 42 of 255
# at 85, 52 at 80).
JPEG_QUALITY = {100: 93, 125: 88, 150: 88, 175: 85, 200: 85}
JPEG_SUBSAMPLING = 0

# ---------------------------------------------------------------------------
# Main window

MAIN_W, MAIN_H = 1200, 500
U = 46                              # one key unit in pixels
KEY_INSET = 2                       # gap between neighbouring caps: 2 * inset
CASE = (16, 54, 1168, 362)          # the keyboard body
G_COL_X, G_COL_W = 32, 58           # G-key column
KB_X = 110                          # left edge of the main block (Esc)
MEDIA_ROW_Y, MEDIA_ROW_H = 68, 30
F_ROW_Y = 110
ROW_Y = (172, 218, 264, 310, 356)   # number row .. bottom row
FOOTER_Y, FOOTER_H = 430, 52

# Key rows: (column in units from KB_X, width, key code, legend); a tall key
# carries its height in rows as a fifth item.
FUNCTION_ROW = [
    (0, 1, 0x01, word("Esc", "center")),
    (2, 1, 0x3B, fkey("F1")), (3, 1, 0x3C, fkey("F2")), (4, 1, 0x3D, fkey("F3")), (5, 1, 0x3E, fkey("F4")),
    (6.5, 1, 0x3F, fkey("F5")), (7.5, 1, 0x40, fkey("F6")), (8.5, 1, 0x41, fkey("F7")), (9.5, 1, 0x42, fkey("F8")),
    (11, 1, 0x43, fkey("F9")), (12, 1, 0x44, fkey("F10")), (13, 1, 0x57, fkey("F11")), (14, 1, 0x58, fkey("F12")),
    (15.5, 1, 0x137, word("PrtSc", "center")), (16.5, 1, 0x46, word("ScrLk", "center")),
    (17.5, 1, 0x45, word("Pause", "center")),
]


def _run(start, codes_legends):
    return [(start + i, 1, code, legend) for i, (code, legend) in enumerate(codes_legends)]


MAIN_ROWS = [
    # number row
    _run(0, [(0x29, dual("~", "`")), (0x02, dual("!", "1")), (0x03, dual("@", "2")), (0x04, dual("#", "3")),
             (0x05, dual("$", "4")), (0x06, dual("%", "5")), (0x07, dual("^", "6")), (0x08, dual("&", "7")),
             (0x09, dual("*", "8")), (0x0A, dual("(", "9")), (0x0B, dual(")", "0")), (0x0C, dual("_", "-")),
             (0x0D, dual("+", "="))])
    + [(13, 2, 0x0E, word("Backspace", "right"))],
    # top letter row
    [(0, 1.5, 0x0F, word("Tab"))]
    + _run(1.5, [(0x10, ch("Q")), (0x11, ch("W")), (0x12, ch("E")), (0x13, ch("R")), (0x14, ch("T")),
                 (0x15, ch("Y")), (0x16, ch("U")), (0x17, ch("I")), (0x18, ch("O")), (0x19, ch("P")),
                 (0x1A, dual("{", "[")), (0x1B, dual("}", "]"))])
    + [(13.5, 1.5, 0x2B, dual("|", "\\"))],
    # home row
    [(0, 1.75, 0x3A, word("Caps Lock"))]
    + _run(1.75, [(0x1E, ch("A")), (0x1F, ch("S")), (0x20, ch("D")), (0x21, ch("F")), (0x22, ch("G")),
                  (0x23, ch("H")), (0x24, ch("J")), (0x25, ch("K")), (0x26, ch("L")),
                  (0x27, dual(":", ";")), (0x28, dual("\"", "'"))])
    + [(12.75, 2.25, 0x1C, word("Enter", "right"))],
    # shift row: the ISO key beside a short left Shift, the JIS key before
    # a short right Shift, as those keyboards place them
    [(0, 1.25, 0x2A, word("Shift")), (1.25, 1, 0x56, intl("K45"))]
    + _run(2.25, [(0x2C, ch("Z")), (0x2D, ch("X")), (0x2E, ch("C")), (0x2F, ch("V")), (0x30, ch("B")),
                  (0x31, ch("N")), (0x32, ch("M")), (0x33, dual("<", ",")), (0x34, dual(">", ".")),
                  (0x35, dual("?", "/"))])
    + [(12.25, 1, 0x73, intl("K56")), (13.25, 1.75, 0x36, word("Shift", "right"))],
    # bottom row: K107 sits beside the space bar, where JIS keyboards keep
    # their conversion keys, so the keypad keeps its tall + and Enter
    [(0, 1.25, 0x1D, word("Ctrl")), (1.25, 1.25, 0x15B, word("Win", "center")),
     (2.5, 1.25, 0x38, word("Alt", "center")), (3.75, 5.25, 0x39, word("", "center")),
     (9, 1, 0x7E, intl("K107")), (10, 1.25, 0x138, word("Alt", "center")),
     (11.25, 1.25, 0x15C, word("Win", "center")), (12.5, 1.25, 0x15D, word("Menu", "center")),
     (13.75, 1.25, 0x11D, word("Ctrl", "right"))],
]

NAV_ROWS = [
    [(15.5, 1, 0x152, word("Insert", "center")), (16.5, 1, 0x147, word("Home", "center")),
     (17.5, 1, 0x149, word("PgUp", "center"))],
    [(15.5, 1, 0x153, word("Delete", "center")), (16.5, 1, 0x14F, word("End", "center")),
     (17.5, 1, 0x151, word("PgDn", "center"))],
    [],
    [(16.5, 1, 0x148, ch("↑"))],
    [(15.5, 1, 0x14B, ch("←")), (16.5, 1, 0x150, ch("↓")), (17.5, 1, 0x14D, ch("→"))],
]

PAD_ROWS = [
    [(19, 1, 0x145, word("Num", "center")), (20, 1, 0x135, ch("/")), (21, 1, 0x37, ch("*")),
     (22, 1, 0x4A, ch("−"))],
    [(19, 1, 0x47, pad("7", "Home")), (20, 1, 0x48, pad("8", "↑")), (21, 1, 0x49, pad("9", "PgUp")),
     (22, 1, 0x4E, ch("+"), 2)],
    [(19, 1, 0x4B, pad("4", "←")), (20, 1, 0x4C, pad("5")), (21, 1, 0x4D, pad("6", "→"))],
    [(19, 1, 0x4F, pad("1", "End")), (20, 1, 0x50, pad("2", "↓")), (21, 1, 0x51, pad("3", "PgDn")),
     (22, 1, 0x11C, word("Enter", "center"), 2)],
    [(19, 2, 0x52, pad("0", "Ins")), (21, 1, 0x53, pad(".", "Del"))],
]

# The multimedia keys sit in a row of their own above the navigation keys and
# the keypad: playback and volume first, then the launch keys.
MEDIA_KEYS = [
    (0xED, icon("media")), (0xA2, icon("playpause")), (0xAE, icon("voldown")), (0xB0, icon("volup")),
    (0xB2, icon("home")), (0xEC, icon("mail")), (0xEB, icon("computer")), (0xA1, icon("calculator")),
]
MEDIA_SPAN = (15.5, 23)                 # units from KB_X


def _cell(col, width, row_y, rows=1):
    left = KB_X + round(col * U)
    right = KB_X + round((col + width) * U)
    bottom = row_y + rows * U
    return (left + KEY_INSET, row_y + KEY_INSET, right - left - 2 * KEY_INSET, bottom - row_y - 2 * KEY_INSET)


def main_key_cells():
    """(code, rect, legend) of every key of the keyboard picture."""
    keys = []

    def add(entries, row_y):
        for entry in entries:
            col, width, code, legend = entry[:4]
            rows = entry[4] if len(entry) > 4 else 1
            keys.append((code, _cell(col, width, row_y, rows), legend))

    add(FUNCTION_ROW, F_ROW_Y)
    for r, row in enumerate(MAIN_ROWS):
        add(row, ROW_Y[r])
    for r, row in enumerate(NAV_ROWS):
        add(row, ROW_Y[r])
    for r, row in enumerate(PAD_ROWS):
        add(row, ROW_Y[r])
    # equal caps on a whole-pixel pitch, the row ending flush with the keypad
    span_left = KB_X + round(MEDIA_SPAN[0] * U)
    span = round((MEDIA_SPAN[1] - MEDIA_SPAN[0]) * U)
    pitch = span // len(MEDIA_KEYS)
    left0 = span_left + span - pitch * len(MEDIA_KEYS)
    for i, (code, legend) in enumerate(MEDIA_KEYS):
        keys.append((code, (left0 + i * pitch + KEY_INSET, MEDIA_ROW_Y, pitch - 2 * KEY_INSET, MEDIA_ROW_H), legend))
    return keys


def _g_keys():
    out = []
    for g in range(9):
        group, pos = divmod(g, 3)
        y = MEDIA_ROW_Y + group * 115 + pos * 36
        out.append((g + 1, (G_COL_X, y, G_COL_W, 32)))
    return out


MAIN_FAMILIES = {
    "main": {"normal": "main_normal.jpg", "over": "main_over.jpg", "down": "main_down.jpg",
             "disable": "main_disable.jpg"},
}


def _main_window(physical_keys):
    w = Window("main", "Main.ini", (MAIN_W, MAIN_H), 14, "main_bg.jpg", "main_mask.bmp",
               MAIN_FAMILIES, link=MAKER_LINK)
    c = w.controls
    key_look = "NODNX"
    for g, rect in _g_keys():
        c.append(Control("FUNC_G%d" % g, rect, "gkey", "main", key_look, legend=Legend("G%d" % g, "", "gkey")))
    # Key buttons in the order of the program's key table, named by its key
    # indexes: the picture places keys by code, the program finds them by index.
    placed = {code: (rect, legend) for code, rect, legend in main_key_cells()}
    for key in physical_keys:
        rect, legend = placed[key.code]
        kind = "mediakey" if legend.style == "icon" else "key"
        c.append(Control("KEY_%03X" % key.index, rect, kind, "main", key_look, legend=legend, code=key.code))

    # Top bar: the maker's mark is the link; the window buttons sit at the right.
    c.append(Control("VANTOR_LINK", (16, 12, 124, 30), "link", "main", "NOXNN", label="VANTOR"))
    # The program writes the active profile's name across this panel at an
    # angle; the picture leaves it calm so the text stays readable.
    c.append(Control("FUNC_PROFILES", (560, FOOTER_Y, 200, FOOTER_H), "captionpanel", "main", "NODNN"))
    fy, fh = FOOTER_Y + 9, 34
    c.append(Control("FUNC_MACRO", (776, fy, 116, fh), "button", "main", "NODNN", label="Macros", icon="record"))
    c.append(Control("CONTROL_OK", (1004, fy, 86, fh), "button", "main", "NODNN", label="OK"))
    c.append(Control("CONTROL_CANCEL", (1098, fy, 86, fh), "button", "main", "NODNN", label="Cancel"))
    # Help, Menu, Minimize, Close from left to right.
    for key, ic, slot in (("CONTROL_HELP", "help", 3), ("CONTROL_CLOSE", "close", 0),
                          ("CONTROL_MINIMIZE", "minimize", 1), ("CONTROL_MENU", "menu", 2)):
        c.append(Control(key, (MAIN_W - 16 - 30 - 34 * slot, 14, 30, 26), "titlebutton", "main", "NODNN",
                         icon=ic, variant="close" if key == "CONTROL_CLOSE" else ""))
    c.append(Control("CONTROL2_APPLY", (900, fy, 96, fh), "button", "main", "NODXN", label="Apply",
                     variant="primary"))

    # Lock lights over the keypad, in the function row's band.
    for i, (key, label) in enumerate((("LOCK_CAPS", "CAPS"), ("LOCK_NUM", "NUM"),
                                      ("LOCK_SCROLL", "SCROLL"), ("LOCK_AB", "AB"))):
        x = KB_X + round((19 + i) * U) + KEY_INSET
        c.append(Control(key, (x, F_ROW_Y + 4, U - 2 * KEY_INSET, 38), "indicator", "main", "NNNNO",
                         label=label))

    # Flip: F1..F4 or D1..D6 on the top row. The plate only names the feature;
    # either button toggles it; the arrows (faces from Arrow.jpg) show its state.
    c.append(Control("FLIP_0", (KB_X + 2, MEDIA_ROW_Y, 82, MEDIA_ROW_H), "plate", "main", "NNNNX",
                     label="FLIP"))
    c.append(Control("FLIP_1", (KB_X + 114, MEDIA_ROW_Y, 64, MEDIA_ROW_H), "button", "main", "NODNX",
                     label="F1–F4", variant="small"))
    c.append(Control("FLIP_2", (KB_X + 182, MEDIA_ROW_Y, 64, MEDIA_ROW_H), "button", "main", "NODNX",
                     label="D1–D6", variant="small"))

    # Left empty on purpose: the program shows no version text there.
    c.append(Control("VANTOR_VER", (470, 22, 110, 16), "blank", "main", "NNNNN"))

    x = 16
    for n in (1, 2, 3):
        c.append(Control("FUNC_PROFILE%d" % n, (x, fy, 95, fh), "segment", "main", "NODNX",
                         label="Profile %d" % n, variant=("first", "middle", "last")[n - 1]))
        x += 97
    c.append(Control("FUNC_DEFAULT", (x + 10, fy, 104, fh), "button", "main", "NODNX", label="Default",
                     icon="reset"))

    # The arrows: placed like any button, faced from the arrow sheet.
    c.append(Control("LEFT_ARROW", (KB_X + 90, MEDIA_ROW_Y, 20, MEDIA_ROW_H), "arrow", "arrow", "",
                     variant="left"))
    c.append(Control("RIGHT_ARROW", (KB_X + 250, MEDIA_ROW_Y, 20, MEDIA_ROW_H), "arrow", "arrow", "",
                     variant="right"))
    w.face_origins = arrow_frame_origins(w.control("LEFT_ARROW").rect[2:])
    return w


def arrow_frame_origins(arrow_size):
    """Arrow sheet frames: up (Flip on) and down (Flip off), frame 1 as shown
    beside a resting Flip button and frame 2 a quieter one. Origins sit on
    the 8-pixel JPEG grid, a block or more apart, so each frame keeps its own
    blocks at every size."""
    def on_grid(v):
        return -(-v // 8) * 8
    pitch_x, pitch_y = on_grid(arrow_size[0] + 12), on_grid(arrow_size[1] + 10)
    origins = {}
    for col, side in enumerate(("LEFT", "RIGHT")):
        for row, (direction, frame) in enumerate((("UP", 1), ("UP", 2), ("DOWN", 1), ("DOWN", 2))):
            origins["%s_ARROW_%s%d" % (direction, side, frame)] = (16 + pitch_x * col, 16 + pitch_y * row)
    return origins


# ---------------------------------------------------------------------------
# Profile dialog

PROFILE_W, PROFILE_H = 580, 500
# The programs linked to the selected profile, below the profile list: their
# list beside its three buttons, under a heading the background carries.
LINK_LIST_RECT = (20, 318, 432, 108)
LINK_HEADING_Y = 300
PROFILE_FAMILIES = {
    # the dialog shows its pressed picture for disabled buttons too
    "profile": {"normal": "Profile_normal.jpg", "over": "Profile_over.jpg", "down": "Profile_down.jpg",
                "disable": "Profile_down.jpg"},
}


def _profile_window():
    w = Window("profile", "Profile.ini", (PROFILE_W, PROFILE_H), 12, "profile_bg.jpg", "profile_mask.bmp",
               PROFILE_FAMILIES)
    c = w.controls
    look = "NODXN"
    by = PROFILE_H - 18 - 30
    c.append(Control("CONTROL_OK", (PROFILE_W - 20 - 2 * 92 - 8, by, 92, 30), "button", "profile", look,
                     label="OK"))
    c.append(Control("CONTROL_CANCEL", (PROFILE_W - 20 - 92, by, 92, 30), "button", "profile", look,
                     label="Cancel"))
    c.append(Control("FUNC_ADD", (468, 62, 92, 30), "button", "profile", look, label="New", icon="plus"))
    c.append(Control("FUNC_LOAD", (468, 100, 92, 30), "button", "profile", look, label="Load", icon="folder"))
    c.append(Control("FUNC_DELETE", (468, 138, 92, 30), "button", "profile", look, label="Remove",
                     icon="trash"))
    # Apply disables itself once it has applied, and a disabled button shows
    # the pressed picture here: so its pressed look is the dimmed one.
    c.append(Control("CONTROL2_APPLY", (PROFILE_W - 20 - 3 * 92 - 16, by, 92, 30), "button", "profile", look,
                     label="Apply", variant="primary",
                     prefer=("disabled", "normal", "hover", "pressed", "checked")))
    c.append(Control("PROGRAM_LIST", (20, 62, 432, 214), "plain"))
    w.panels.append(((20, 62, 432, 214), "list"))
    lx, ly = 468, LINK_LIST_RECT[1]
    c.append(Control("FUNC_LINK_FILE", (lx, ly, 92, 30), "button", "profile", look, label="Program",
                     icon="folder"))
    c.append(Control("FUNC_LINK_WINDOW", (lx, ly + 38, 92, 30), "button", "profile", look, label="Running",
                     icon="computer"))
    c.append(Control("FUNC_UNLINK", (lx, ly + 76, 92, 30), "button", "profile", look, label="Unlink",
                     icon="clear"))
    c.append(Control("LINK_LIST", LINK_LIST_RECT, "plain"))
    w.panels.append((LINK_LIST_RECT, "list"))
    return w


# ---------------------------------------------------------------------------
# Composite editor

COMPOSITE_W, COMPOSITE_H = 600, 430
MASK_RECT = (16, 100, 568, 266)
COMPOSITE_FAMILIES = {
    "key": {"normal": "key_normal.jpg", "over": "key_over.jpg", "down": "key_down.jpg",
            "disable": "key_normal.jpg"},
    "macro": {"normal": "macro_normal.jpg", "over": "macro_over.jpg", "down": "macro_down.jpg",
              "disable": "macro_disable.jpg"},
    "macro2": {"normal": "macro2_normal.jpg", "over": "macro2_over.jpg", "down": "macro2_down.jpg",
               "disable": "macro2_disable.jpg"},
    "media": {"normal": "media_normal.jpg", "over": "media_over.jpg", "down": "media_down.jpg",
              "disable": "media_normal.jpg"},
    "function": {"normal": "function_normal.jpg", "over": "function_over.jpg",
                 "down": "function_down.jpg", "disable": "function_normal.jpg"},
}
# Pictures written for completeness although no slot shows them, so every
# family has all four states on disk.
EXTRA_PICTURES = {"key": {"disable": "key_disable.jpg"}, "media": {"disable": "media_disable.jpg"},
                  "function": {"disable": "function_disable.jpg"}}


def _in_mask(x, y, w, h):
    return (MASK_RECT[0] + x, MASK_RECT[1] + y, w, h)


# The one input of each single-control page, where the eye lands first.
PAGE_INPUT = _in_mask(134, 112, 300, 0)


def _composite_window():
    w = Window("composite", "Composite.ini", (COMPOSITE_W, COMPOSITE_H), 12, "composite_bg.jpg",
               "composite_mask.bmp", COMPOSITE_FAMILIES, page_input=PAGE_INPUT)
    c = w.controls
    tab_y, tab_h = 58, 34
    mode_tabs = [("CONTROL_KEY", "Key", "key"), ("CONTROL_MACRO", "Macro", "macro"),
                 ("CONTROL_MEDIA", "Media", "media"), ("CONTROL_FUNCTION", "Function", "function")]
    tab_rects = {key: (16 + i * 116, tab_y, 112, tab_h) for i, (key, _, _) in enumerate(mode_tabs)}
    clear_rect = (COMPOSITE_W - 16 - 100, tab_y, 100, tab_h)
    title_rect = (16, 12, 330, 36)

    # The mask: one rectangle, four pages, each page a family's picture.
    for family, page in (("key", "key"), ("macro", "macro"), ("media", "media"), ("function", "function")):
        c.append(Control("CONTROL_MASK", MASK_RECT, "page", family, "NODXN", variant=page))

    key_look = "NODXD"
    c.append(Control("CONTROL_TITLE", title_rect, "title", "key", key_look, label="Key assignment"))
    c.append(Control("CONTROL_OSK", (COMPOSITE_W - 16 - 112, 14, 112, 30), "button", "key", key_look,
                     label="Keyboard", icon="keyboard"))
    c.append(Control("CONTROL_CLEAR", clear_rect, "button", "key", key_look, label="Clear", icon="reset"))
    for key, label, ic in mode_tabs:
        c.append(Control(key, tab_rects[key], "tab", "key", key_look, label=label, icon=ic))
    by = COMPOSITE_H - 16 - 32
    c.append(Control("CONTROL_OK", (COMPOSITE_W - 16 - 2 * 100 - 8, by, 100, 32), "button", "key", key_look,
                     label="OK"))
    c.append(Control("CONTROL_CANCEL", (COMPOSITE_W - 16 - 100, by, 100, 32), "button", "key", key_look,
                     label="Cancel"))
    # The editor's own Apply is an ordinary button that keeps the place its
    # dialog template gives it: this is the place kept free for it, in the
    # pixels the template's dialog units (178,235 67 x 20) come to at the
    # standard 6 x 13 base units. Its right edge meets the gap before OK.
    w.reserved["Apply (1015)"] = (267, by, 101, 33)

    macro_look = "NODXD"
    c.append(Control("FUNC_MACRO_DELETE", _in_mask(444, 14, 92, 28), "button", "macro", macro_look,
                     label="Delete", icon="trash", variant="small"))
    c.append(Control("FUNC_MACRO_ADD", _in_mask(346, 14, 92, 28), "button", "macro", macro_look,
                     label="Add", icon="plus", variant="small"))
    actions = [("FUNC_MACRO_RECORD", "Record", "record"), ("FUNC_MACRO_DELETE2", "Delete", "trash"),
               ("FUNC_MACRO_CLEAR", "Clear", "clear"), ("FUNC_MACRO_UP_TOP", "To top", "top"),
               ("FUNC_MACRO_UP", "Up", "up"), ("FUNC_MACRO_DOWN", "Down", "down"),
               ("FUNC_MACRO_DOWN_BOTTOM", "To bottom", "bottom")]
    action_rects = {key: _in_mask(264, 56 + i * 28, 112, 24) for i, (key, _, _) in enumerate(actions)}
    # in the editor's own order of placement
    for key in ("FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP", "FUNC_MACRO_DOWN", "FUNC_MACRO_DOWN_BOTTOM",
                "FUNC_MACRO_DELETE2", "FUNC_MACRO_CLEAR", "FUNC_MACRO_RECORD"):
        label, ic = next((l, i) for k, l, i in actions if k == key)
        c.append(Control(key, action_rects[key], "button", "macro", macro_look, label=label, icon=ic,
                         variant="record" if key == "FUNC_MACRO_RECORD" else "small"))

    # The macro-only form dresses these with the second macro family, disabled.
    for key, label, ic in mode_tabs:
        if key != "CONTROL_MACRO":
            c.append(Control(key, tab_rects[key], "tab", "macro2", key_look, label=label, icon=ic))
    c.append(Control("CONTROL_TITLE", title_rect, "title", "macro2", key_look, label="Macro editor"))
    c.append(Control("CONTROL_CLEAR", clear_rect, "button", "macro2", key_look, label="Clear", icon="reset"))

    plain = [
        ("FUNC_MACRO_RECORD_DELAY", _in_mask(396, 84, 18, 18), "check"),
        ("FUNC_MACRO_LIST2", _in_mask(16, 56, 236, 194), "list"),
        ("FUNC_MACRO_CYCLES", _in_mask(462, 118, 78, 24), "edit"),
        ("FUNC_MACRO_CYCLES_PROMPT", _in_mask(396, 122, 60, 18), "label"),
        ("FUNC_MACRO_RECORD_DELAY2", _in_mask(418, 84, 130, 18), "label"),
        ("FUNC_KEY_INPUT", (PAGE_INPUT[0], PAGE_INPUT[1], PAGE_INPUT[2], 42), "edit"),
        ("FUNC_MEDIA_SELECT", (PAGE_INPUT[0], PAGE_INPUT[1], PAGE_INPUT[2], 140), "combo"),
        ("FUNC_MACRO_LIST", _in_mask(72, 14, 264, 200), "combo"),
        ("FUNC_FUNCTION_SELECT", (PAGE_INPUT[0], PAGE_INPUT[1], PAGE_INPUT[2], 140), "combo"),
    ]
    for key, rect, what in plain:
        # A drop-down's rectangle includes its dropped list; its closed field
        # is as tall as the window's 12-point font makes it.
        field_h = 28 if what == "combo" else rect[3]
        c.append(Control(key, rect, "plain", variant=what, field=field_h))
    return w


def build_windows(physical_keys):
    """The three windows. physical_keys: the program's key table, in its
    order, as objects with .code and .index; every one of its keys must have a
    place in the picture and the picture must have no other key."""
    placed = [code for code, _, _ in main_key_cells()]
    if len(placed) != len(set(placed)):
        raise ValueError("a key code is placed twice in the keyboard picture")
    table = [k.code for k in physical_keys]
    missing = sorted(set(table) - set(placed))
    extra = sorted(set(placed) - set(table))
    if missing or extra:
        raise ValueError("the keyboard picture does not match the key table: keys with no place in the "
                         "picture %s, keys in the picture the table lacks %s"
                         % ([hex(c) for c in missing], [hex(c) for c in extra]))
    return [_main_window(physical_keys), _profile_window(), _composite_window()]


# Which page each control of the editor belongs to: the page art draws calm
# fields under that page's own inputs.
PAGE_CONTROLS = {
    "key": ["FUNC_KEY_INPUT"],
    "media": ["FUNC_MEDIA_SELECT"],
    "function": ["FUNC_FUNCTION_SELECT"],
    # (no field under the cycle count: the macro-only form hides that edit)
    "macro": ["FUNC_MACRO_LIST", "FUNC_MACRO_LIST2"],
}


# ---------------------------------------------------------------------------
# Scales

# The scales the skin is made at, in percent; each but 100 in a folder of its
# own named by the number.
PERCENTS = (100, 125, 150, 175, 200)


def scale_length(v, percent):
    """v pixels at `percent`, rounded half up (whole numbers, so no float
    ever decides an edge)."""
    return (v * percent + 50) // 100


def scale_rect(rect, percent):
    """A rectangle at `percent` by its edges: rectangles that touch at 100 %
    touch at every scale, and none that are apart come to overlap."""
    x, y, w, h = rect
    x0, y0 = scale_length(x, percent), scale_length(y, percent)
    return (x0, y0, scale_length(x + w, percent) - x0, scale_length(y + h, percent) - y0)


def scaled_window(win, percent):
    """The window laid out at `percent`: its size, corner and every rectangle
    scaled; the arrow frames laid out again for the scaled arrows."""
    if percent == 100:
        return win
    controls = [dataclasses.replace(c, rect=scale_rect(c.rect, percent), rect100=c.rect,
                                    field=scale_rect((0, c.rect[1], 0, c.field), percent)[3])
                for c in win.controls]
    out = dataclasses.replace(
        win, size=tuple(scale_length(v, percent) for v in win.size), corner=scale_length(win.corner, percent),
        controls=controls, panels=[(scale_rect(r, percent), kind) for r, kind in win.panels],
        reserved={k: scale_rect(r, percent) for k, r in win.reserved.items()},
        page_input=win.page_input and scale_rect(win.page_input, percent), percent=percent, face_origins={})
    if win.face_origins:
        sizes = {out.control(side).rect[2:] for side in ("LEFT_ARROW", "RIGHT_ARROW")}
        if len(sizes) != 1:
            raise ValueError("%s at %d %%: the two arrows differ in size, one frame size cannot serve both"
                             % (win.ini, percent))
        out.face_origins = arrow_frame_origins(sizes.pop())
    return out
