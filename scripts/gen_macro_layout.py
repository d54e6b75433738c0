#!/usr/bin/env python3
"""Writes skin/XML/CustomControlXML/MacroControl.xml (the macro panel of the keyboard page)
and skin/XML/Menus/macro_action_menu.xml (the menu of an action row)."""
import os
import xml.etree.ElementTree as ET

W, H = 839, 306


def rect(x, y, w, h):
    p = ET.Element("property", name="geometry")
    r = ET.SubElement(p, "rect")
    for k, v in zip(("x", "y", "width", "height"), (x, y, w, h)):
        ET.SubElement(r, k).text = str(v)
    return p


def prop(name, val, kind="string"):
    p = ET.Element("property", name=name)
    ET.SubElement(p, kind).text = val
    return p


def w(cls, name, geo, *children, text=None, props=()):
    e = ET.Element("widget", {"class": cls, "name": name})
    e.append(rect(*geo))
    if text is not None:
        e.append(prop("text", text))
    for p in props:
        e.append(p)
    for c in children:
        e.append(c)
    return e


def btn(name, geo, text, tip=None):
    return w("QPushButton", name, geo, text=text, props=[prop("toolTip", tip)] if tip else [])


def edit(name, geo, text=""):
    return w("QLineEdit", name, geo, props=[prop("text", text)])


def label(name, geo, text):
    return w("QLabel", name, geo, text=text)


def panel():
    names = w("QWidget", "macro_name_tab", (0, 0, 230, H),
              label("macro_list_title", (0, 0, 230, 24), "%[macro_list_title]"),
              w("QListWidget", "macro_name_list", (0, 28, 230, 168)),
              btn("macro_btn_name_add", (0, 202, 72, 28), "%[macro_btn_new]"),
              btn("macro_btn_name_sub", (79, 202, 72, 28), "%[macro_btn_delete_macro]"),
              btn("macro_btn_import", (158, 202, 72, 28), "%[macro_btn_import]"),
              edit("macro_edit_macroname", (0, 238, 151, 28)),
              btn("macro_btn_name_edit", (158, 238, 72, 28), "%[macro_btn_rename]"),
              btn("macro_btn_export", (158, 274, 72, 28), "%[macro_btn_export]"))
    actions = w("QWidget", "macro_action_panel", (246, 0, 370, H),
                label("macro_action_title", (0, 0, 200, 24), "%[macro_action_title]"),
                label("macro_delay_title", (280, 0, 90, 24), "%[macro_delay_title]"),
                w("QListWidget", "macro_action_list", (0, 28, 370, 204)),
                w("QWidget", "macro_tab_macroaction_edit", (0, 238, 370, 28),
                  btn("macro_btn_uptop", (0, 0, 56, 28), "⤒", "%[macro_tip_top]"),
                  btn("macro_btn_up", (62, 0, 56, 28), "↑", "%[macro_tip_up]"),
                  btn("macro_btn_down", (124, 0, 56, 28), "↓", "%[macro_tip_down]"),
                  btn("macro_btn_downbottom", (186, 0, 56, 28), "⤓", "%[macro_tip_bottom]"),
                  btn("macro_btn_delete", (248, 0, 56, 28), "✕", "%[macro_tip_delete]"),
                  btn("macro_btn_deleteall", (310, 0, 60, 28), "%[macro_btn_clear]")),
                w("QWidget", "macro_tab_macrodelay_edit", (0, 274, 370, 28),
                  w("QCheckBox", "macro_check_time", (0, 0, 250, 28), text="%[macro_check_time]"),
                  edit("macro_fixed_time_edit", (256, 2, 70, 24), "50"),
                  label("macro_ms_label", (332, 0, 38, 28), "ms")))

    def move(y, field, button, text):
        return [edit(field, (0, y, 60, 26), "10"), btn(button, (66, y, 141, 26), text)]

    side = w("QWidget", "macro_side_panel", (632, 0, 207, H),
             w("QWidget", "macro_action_layout", (0, 0, 207, 140),
               btn("macro_btn_starredio", (0, 0, 207, 36), "%[macro_btn_record]"),
               w("RedioMacroButton", "macro_btn_stopredio", (0, 0, 207, 36),
                 props=[prop("toolTip", "%[macro_btn_stop]")]),
               btn("macro_btn_save", (0, 44, 100, 30), "%[macro_btn_save]"),
               btn("macro_btn_cancel", (107, 44, 100, 30), "%[macro_btn_cancel]"),
               w("QLabel", "macro_note_text", (0, 80, 207, 56),
                 props=[prop("wordWrap", "true", "bool")])),
             w("QWidget", "mouse_move_layout", (0, 146, 207, 160),
               label("mouse_move_title", (0, 0, 207, 24), "%[mouse_move_title]"),
               *move(28, "mouse_x_left_edit", "macro_inset_moveleftkey_btn", "%[mouse_move_to_left_text]"),
               *move(60, "mouse_x_right_edit", "macro_inset_moverightkey_btn", "%[mouse_move_to_right_text]"),
               *move(92, "mouse_y_up_edit", "macro_inset_moveupkey_btn", "%[mouse_move_to_up_text]"),
               *move(124, "mouse_y_down_edit", "macro_inset_movedownkey_btn", "%[mouse_move_to_down_text]")))
    style = ("QListWidget { background: #15161B; color: #E0E0E0; border: 1px solid #2A2B33; }"
             " QListWidget::item:selected { background: #24563F; }"
             " QLineEdit { background: #2A2B33; color: #E0E0E0; border: none; padding: 2px; }"
             " QLabel, QCheckBox { color: #C8C8C8; }")
    return w("MacroControl", "MacroControlItem", (0, 0, W, H), names, actions, side,
             props=[prop("styleSheet", style)])


def menu():
    m = ET.Element("widget", {"class": "QMenu", "name": "macro_action_menu"})
    items = []

    def sub(name, entries):
        s = ET.SubElement(m, "widget", {"class": "QMenu", "name": name})
        s.append(prop("title", "%[" + name + "]"))
        for e in entries:
            ET.SubElement(s, "addaction", name=e)
            items.append(e)

    sub("menu_record_before", ["redio_previous_record_time", "redio_previous_constant_time",
                               "redio_previous_ignore_time"])
    sub("menu_record_after", ["redio_later_record_time", "redio_later_constant_time",
                              "redio_later_ignore_time"])
    sub("menu_insert_mouse", [f"{b}_{a}" for b in ("left", "right", "middle", "forward", "back")
                              for a in ("down", "up", "click")])
    ET.SubElement(m, "addaction", name="menu_record_before")
    ET.SubElement(m, "addaction", name="menu_record_after")
    ET.SubElement(m, "addaction", name="macro_action_edit")
    items.append("macro_action_edit")
    ET.SubElement(m, "addaction", name="menu_insert_mouse")
    for it in items:
        a = ET.SubElement(m, "action", name=it)
        a.append(prop("text", "%[" + it + "]"))
    return m


def write(path, cls, root, comment):
    ui = ET.Element("ui", version="4.0")
    ET.SubElement(ui, "class").text = cls
    ui.append(root)
    ET.indent(ui, space=" ")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<!-- ' + comment +
                ' Generated by scripts/gen_macro_layout.py; edit the script. -->\n')
        f.write(ET.tostring(ui, encoding="unicode") + "\n")


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skin", "XML")
    write(os.path.join(root, "CustomControlXML", "MacroControl.xml"), "MacroControl", panel(),
          "The macro panel of a keyboard page.")
    write(os.path.join(root, "Menus", "macro_action_menu.xml"), "MacroActionMenu", menu(),
          "The menu of an action row of the macro editor.")


if __name__ == "__main__":
    main()
