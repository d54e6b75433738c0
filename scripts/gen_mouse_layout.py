#!/usr/bin/env python3
"""Writes skin/XML/DeviceXml/mousedevice.xml, the mouse's device page.

Above, the settings tabs (mouse_device_seting_option_N) switch the settings area
(mouse_device_seting_layout): the mouse picture, the DPI stages with the polling rate, the
pointer settings and the shooting panel. The picture is the mouse seen from above: its 11
buttons are DeviceKeyButtons key_0..key_10 (main buttons on the shell, side buttons beside
it) and its 15 lights light_0_0..light_0_14 run along both sides of the shell - group g is
light g on the left and 13 - g on the right, the last group adds light 14 at the tail. Below,
the lighting, key and macro panels as on the keyboard page.

Run from the repository root:  python3 scripts/gen_mouse_layout.py
"""

import os
import xml.etree.ElementTree as ET

import gen_keyboard_layout as kb

PAGE_W, PAGE_H = kb.PAGE_W, kb.PAGE_H
PANEL_X = kb.PANEL_X
PANEL_W = PAGE_W - 2 * PANEL_X
OPTIONS_Y = 60
SETTINGS_Y = OPTIONS_Y + kb.TAB_H + 6
SETTINGS_H = 290
TABS_Y = SETTINGS_Y + SETTINGS_H + 10

BODY_W, BODY_H = 190, 270
BODY_X = 200
BODY_Y = (SETTINGS_H - BODY_H) // 2
LIGHT = 16

SETTING_TABS = ["%[mouse_tab_buttons]", "%[mouse_tab_dpi]", "%[mouse_tab_pointer]",
                "%[mouse_tab_shooting]"]

PAGE_STYLE = kb.SYSTEM_STYLE + """
QSlider::groove:horizontal { height: 6px; background: #2a2e3a; border-radius: 3px; }
QSlider::sub-page:horizontal { background: #35e08a; border-radius: 3px; }
QSlider::handle:horizontal { background: #e6e8ef; width: 14px; margin: -5px 0; border-radius: 7px; }
QSlider::groove:horizontal:disabled { background: #23252d; }
QSlider::sub-page:horizontal:disabled { background: #3a3f4d; }
QPushButton { color: #e6e8ef; background: #2a2e3a; border: 1px solid #3a3f4d; border-radius: 4px; }"""


def key_button(number, text, x, y, w, h):
    return kb.widget("DeviceKeyButton", "key_%d" % number,
                     [kb.rect(x, y, w, h), kb.prop("text", text)])


def body():
    # The shell, drawn under the buttons.
    return kb.widget("QLabel", "mouse_shell", [
        kb.rect(BODY_X, BODY_Y, BODY_W, BODY_H),
        kb.prop("styleSheet", "QLabel { background: #23252d; border: 2px solid #3a3f4d; "
                              "border-top-left-radius: 90px; border-top-right-radius: 90px; "
                              "border-bottom-left-radius: 80px; border-bottom-right-radius: 80px; }"),
    ])


def buttons():
    half = BODY_W // 2
    top = BODY_Y + 8
    out = [
        key_button(0, "L", BODY_X + 14, top + 10, half - 24, 96),
        key_button(1, "R", BODY_X + half + 10, top + 10, half - 24, 96),
        key_button(2, "\u2195", BODY_X + half - 9, top + 22, 18, 40),
        key_button(5, "+", BODY_X + half - 9, top + 68, 18, 18),
        key_button(6, "\u2212", BODY_X + half - 9, top + 90, 18, 18),
        key_button(7, "DPI", BODY_X + half - 22, top + 118, 44, 22),
        key_button(8, "GM", BODY_X + half - 22, top + 146, 44, 22),
    ]
    # Side buttons on the left of the shell, named on the picture.
    side_x = BODY_X - 120
    out += [
        key_button(3, "%[mouse_key_forward]", side_x, top + 86, 100, 26),
        key_button(4, "%[mouse_key_back]", side_x, top + 118, 100, 26),
        key_button(10, "%[mouse_key_fire_key]", side_x, top + 40, 100, 26),
        key_button(9, "M8", side_x, top + 150, 100, 26),
    ]
    return out


def lights():
    out = []
    step = (BODY_H - 80) // 7
    for row in range(7):
        y = BODY_Y + 30 + row * step
        out.append(kb.widget("DeviceKeyButton", "light_0_%d" % row,
                             [kb.rect(BODY_X - LIGHT // 2 + 2, y, LIGHT // 2, LIGHT)]))
        right = 13 - row if row < 6 else 7
        out.append(kb.widget("DeviceKeyButton", "light_0_%d" % right,
                             [kb.rect(BODY_X + BODY_W - 2, y, LIGHT // 2, LIGHT)]))
    out.append(kb.widget("DeviceKeyButton", "light_0_14",
                         [kb.rect(BODY_X + BODY_W // 2 - 24, BODY_Y + BODY_H - 10, 48, 8)]))
    return out


def assignment_list():
    title = kb.label("device_setkeyinfo_title", "%[mouse_assignments_title]", 0, 0, 380)
    rows = kb.widget("QWidget", "device_setkeyinfo_list", [kb.rect(0, 28, 380, 240)])
    return kb.widget("QWidget", "device_setkeyinfo_layout",
                     [kb.rect(PANEL_W - 400, 10, 380, 270), title, rows])


def picture_page():
    logo = kb.widget("QLabel", "logo", [
        kb.rect(BODY_X + BODY_W // 2 - 20, BODY_Y + BODY_H - 70, 40, 40),
        kb.prop("styleSheet", "QLabel { border-radius: 20px; }"),
    ])
    tip = kb.label("device_tishi_info", "%[mouse_tip_click_button]", 16, SETTINGS_H - 30, 220)
    return kb.widget("SelectPanel", "mouse_device_key_light",
                     [kb.rect(0, 0, PANEL_W, SETTINGS_H),
                      kb.prop("bkcolor", "#FF101115", stdset=False), body(), logo, tip,
                      assignment_list()] + buttons() + lights())


def dpi_page():
    children = [kb.prop("styleSheet", PAGE_STYLE)]
    for i in range(5):
        y = 8 + i * 42
        children.append(kb.widget("QCheckBox", "DPI_enable_check_%d" % i,
                                  [kb.rect(0, y, 110, 30), kb.prop("text", "%%[DPI_stage_%d]" % (i + 1))]))
        row = kb.widget("QWidget", "DPI_layout_%d" % i, [
            kb.rect(116, y, PANEL_W - 116, 30),
            kb.widget("QRadioButton", "DPI_select_check_%d" % i,
                      [kb.rect(0, 0, 100, 30), kb.prop("text", "%[DPI_active]"),
                       kb.typed_prop("autoExclusive", "bool", "false")]),
            kb.widget("QSlider", "DPI_slider_%d" % i,
                      [kb.rect(110, 4, 420, 22),
                       kb.typed_prop("orientation", "enum", "Qt::Horizontal")]),
            kb.widget("QLineEdit", "DPI_edit_%d" % i, [kb.rect(546, 0, 90, 30)]),
            kb.widget("QPushButton", "DPI_color_option_%d" % i, [kb.rect(650, 3, 48, 24)]),
        ])
        children.append(row)
    y = 8 + 5 * 42 + 14
    children.append(kb.label("polling_rate_title", "%[Polling_Rate]", 0, y + 2, 110))
    children.append(kb.option_group("polling_rate_layout", "polling_rate_option_",
                                    ["125 Hz", "250 Hz", "500 Hz", "1000 Hz", "2000 Hz"],
                                    116, y, 100))
    return kb.page("mouse_dpi_page", children)


def slider(name, x, y, low, high):
    return kb.widget("QSlider", name, [
        kb.rect(x, y, 300, 22), kb.typed_prop("orientation", "enum", "Qt::Horizontal"),
        kb.typed_prop("minimum", "number", str(low)), kb.typed_prop("maximum", "number", str(high))])


def pointer_page():
    return kb.page("mouse_pointer_page", [
        kb.prop("styleSheet", PAGE_STYLE),
        kb.label("pointer_speed_title", "%[Pointer_Speed]", 0, 10, 180),
        slider("pointer_speed_slider", 190, 12, 1, 20),
        kb.widget("QCheckBox", "pointer_precision_check",
                  [kb.rect(190, 44, 300, 28), kb.prop("text", "%[Pointer_Precision]")]),
        kb.label("scroll_speed_title", "%[Scroll_Speed]", 0, 86, 180),
        slider("scroll_speed_slider", 190, 88, 1, 20),
        kb.widget("QCheckBox", "scrolls_page_check",
                  [kb.rect(190, 120, 300, 28), kb.prop("text", "%[Scroll_Page]")]),
        kb.label("double_click_title", "%[Double_Click_Speed]", 0, 162, 180),
        slider("double_click_slider", 190, 164, 200, 900),
        kb.widget("QPushButton", "windowdeviceset_1",
                  [kb.rect(190, 206, 240, 30), kb.prop("text", "%[System_Mouse_Settings]")]),
    ])


def shooting_page():
    # The shooting panel fills itself from its own layout.
    return kb.page("mouse_shoot_page", [
        kb.hosted_panel("ShootKeySetControlUI", "ShootControlItem", PANEL_W, SETTINGS_H)])


def settings():
    return kb.widget("QStackedWidget", "mouse_device_seting_layout", [
        kb.rect(PANEL_X, SETTINGS_Y, PANEL_W, SETTINGS_H),
        picture_page(), dpi_page(), pointer_page(), shooting_page(),
    ])


def setting_tabs():
    children = [kb.rect(PANEL_X, OPTIONS_Y, PANEL_W, kb.TAB_H), kb.prop("styleSheet", kb.TAB_STYLE)]
    for i, text in enumerate(SETTING_TABS):
        tab = [kb.rect(i * kb.TAB_W, 0, kb.TAB_W, kb.TAB_H), kb.prop("text", text)]
        if i == 0:
            tab.append(kb.typed_prop("checked", "bool", "true"))
        children.append(kb.widget("QRadioButton", "mouse_device_seting_option_%d" % i, tab))
    return kb.widget("QWidget", "mouse_option_layout", children)


def function_tab_strip(y):
    children = [kb.rect(PANEL_X, y, PANEL_W, kb.TAB_H), kb.prop("styleSheet", kb.TAB_STYLE)]
    x = 0
    for name, text, _ in kb.FUNCTION_TABS:
        shown = name in ("deng_Op_tab", "key_Op_tab", "macro_Op_tab")
        tab = [kb.rect(x if shown else 0, 0, kb.TAB_W, kb.TAB_H), kb.prop("text", text)]
        if name == "deng_Op_tab":
            tab.append(kb.typed_prop("checked", "bool", "true"))
        if not shown:
            tab.append(kb.typed_prop("visible", "bool", "false"))
        children.append(kb.widget("QRadioButton", name, tab))
        if shown:
            x += kb.TAB_W
    return kb.widget("QWidget", "device_function_tab_layout", children)


def function_tabs(y):
    height = PAGE_H - y - 12
    key_tabs = kb.widget("QStackedWidget", "device_key_function_switch", [
        kb.rect(0, 0, PANEL_W, height),
        kb.page("device_light_page", [kb.hosted_panel("LightSetControlUI", "LightControlItem",
                                                      PANEL_W, height)]),
        kb.page("device_keyset_page", [kb.hosted_panel("KeySetControlUI", "KeySetControlItem",
                                                       PANEL_W, height)]),
        kb.page("device_extra_page", []),
    ])
    return kb.widget("QStackedWidget", "device_function_switch", [
        kb.rect(PANEL_X, y, PANEL_W, height),
        kb.page("device_function_page_keys", [key_tabs]),
        kb.page("device_macro_page", [kb.hosted_panel("MacroSetControlUI", "MacroControlItem",
                                                      PANEL_W, height)]),
        kb.page("device_cursor_page", []),
        kb.page("device_system_page", []),
    ])


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    path = os.path.join(root, "skin", "XML", "DeviceXml", "mousedevice.xml")
    device = kb.widget("NorvexMouseDevice", "mouse_device", [
        kb.rect(0, 0, PAGE_W, PAGE_H),
        kb.size_prop("minimumSize", PAGE_W, PAGE_H),
        kb.prop("bkcolor", "#FF1C1D23", stdset=False),
        kb.profile_panel(),
        setting_tabs(),
        settings(),
        function_tab_strip(TABS_Y),
        function_tabs(TABS_Y + kb.TAB_H + 10),
        kb.label("text_test", "", 0, 0, 10, 10, visible=False),
    ])
    ui = ET.Element("ui", version="4.0")
    ET.SubElement(ui, "class").text = "NorvexMouseDevice"
    ui.append(device)
    ET.indent(ui, space=" ")
    text = ET.tostring(ui, encoding="unicode")
    with open(path, "w", encoding="utf-8") as f:
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
        f.write("<!-- Generated by scripts/gen_mouse_layout.py; edit the script. -->\n")
        f.write(text + "\n")


if __name__ == "__main__":
    main()
