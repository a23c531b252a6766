#!/usr/bin/env python3
"""Writes the table editor's dialog set, script/editor/qx_menu_editor_menu.xml,
into the content folder given as the only argument.

The window is 1024 x 768 and the set does not keep the ratio, so every
dimension is a fraction of the window. The right-hand column holds the build,
view, save, load and bake buttons; left of it and below them sit the tool
panels of the object view ("object_menu") and of the playfield view
("poly_menu"), each with a radio panel of its pointer tools. The selection
grid ("select_menu") is on the left: 40 cells of an icon button, a label and
a size text, the page buttons and the way back up the library."""
import os
import sys
from xml.sax.saxutils import quoteattr

CELLS = 40
COLUMNS = 4
CELL_W, CELL_H = 0.052, 0.069
CELL_PITCH_X, CELL_PITCH_Y = 0.055, 0.073
GRID_X, GRID_Y = 0.006, 0.012

# The two tool columns: column A beside the main column, column B under it.
COLUMN_A, COLUMN_B = 0.722, 0.860
BUTTON_W, BUTTON_H, BUTTON_PITCH = 0.134, 0.040, 0.045
WINDOW_W, BUTTON_PICTURE_W, ICON_PIXELS = 1024, 200, 160
LABEL_PIXELS = 13

# The main column: (control name, label). Their control messages reach the
# screen as they are; the view buttons also switch the tool panels.
MAIN_BUTTONS = [
    ("editor_button_Build", "Build",
     "setControl('select_menu','visible',0)\nsetControl('object_menu','visible',1)\n"
     "setControl('poly_menu','visible',0)"),
    ("editor_button_Playfield", "Playfield",
     "setControl('select_menu','visible',0)\nsetControl('object_menu','visible',0)\n"
     "setControl('poly_menu','visible',1)"),
    ("cam3d_button", "Camera\n3D", ""),
    ("saveload_button_Save", "Save", ""),
    ("saveload_button_Load", "Load", ""),
    ("lightgen_button_Generate", "Lightmap", ""),
    ("menu_button_back", "Back", ""),
]

# The object view's pointer tools (the radio "build_radio2"; entry 2 is the
# move tool that dragging a new object from the grid switches to) and its
# buttons: (control name, label, panel message, opens the grid).
OBJECT_TOOLS = [
    ("panel_Select", "Select", "MSG_panel_Select", False),
    ("panel_Place", "Place", "MSG_panel_create", True),
    ("panel_Move", "Move", "MSG_panel_Move", False),
    ("panel_Rotate", "Rotate", "MSG_panel_Rotate", False),
]
OBJECT_BUTTONS = [
    ("panel_PlaceMove", "Place again", "MSG_panel_PlaceMove", False),
    ("panel_MirrorX", "Mirror X", "MSG_panel_MirrorX", False),
    ("panel_MirrorZ", "Mirror Z", "MSG_panel_MirrorZ", False),
    ("panel_Delete", "Delete", "MSG_panel_Delete", False),
    ("panel_GroupSelect", "Parts", "MSG_panel_GroupSelect", True),
    ("panel_MeshSelect", "Models", "MSG_panel_MeshSelect", True),
    ("panel_TextureSelect", "Textures", "MSG_panel_TextureSelect", True),
    ("panel_GroupSelectMesh", "Part models", "MSG_panel_GroupSelectMesh", True),
    ("panel_GroupSelectTexture", "Part textures", "MSG_panel_GroupSelectTexture", True),
    ("panel_ColorSelect", "Colours", "MSG_panel_ColorSelect", True),
    ("panel_SideColor", "Side colours", "MSG_panel_SideColor", True),
]

# The playfield view's pointer tools (the radio "build_radio"; entry 2 is the
# move tool a new polygon dragged from the grid switches to) and its buttons.
POLY_TOOLS = [
    ("panel_Select_poly", "Select", "MSG_panel_Select_poly", False),
    ("panel_PlaceMove_poly", "Place", "MSG_panel_PlaceMove_poly", False),
    ("panel_Move_poly", "Move", "MSG_panel_Move_poly", False),
    ("panel_Rotate_poly", "Rotate", "MSG_panel_Rotate_poly", False),
    ("panel_Scale_poly", "Scale", "MSG_panel_Scale_poly", False),
]
POLY_BUTTONS = [
    ("panel_PolySelect", "Shapes", "MSG_panel_PolySelect", True),
    ("panel_Artwork_poly", "Pictures", "MSG_panel_Artwork_poly", True),
    ("panel_Arttext_poly", "Letters", "MSG_panel_Arttext_poly", True),
    ("panel_Artpattern_poly", "Patterns", "MSG_panel_Artpattern_poly", True),
    ("panel_Rainbow_poly", "Gradients", "MSG_panel_Rainbow_poly", True),
    ("panel_Color_poly", "Colour", "MSG_panel_Color_poly", True),
    ("panel_ColorBGRD_poly", "Background", "MSG_panel_ColorBGRD_poly", True),
    ("panel_ColorBorder_poly", "Rim colour", "MSG_panel_ColorBorder_poly", True),
    ("panel_MirrorX_poly", "Mirror X", "MSG_panel_MirrorX_poly", False),
    ("panel_MirrorY_poly", "Mirror Y", "MSG_panel_MirrorY_poly", False),
    ("panel_Border_poly", "Border", "MSG_panel_Border_poly", False),
    ("panel_Wood_poly", "Wood", "MSG_panel_Wood_poly", False),
    ("panel_Weld_poly", "Weld", "MSG_panel_Weld_poly", False),
    ("panel_Delete_poly", "Delete", "MSG_panel_Delete_poly", False),
    ("panel_LayerUp_poly", "Layer up", "MSG_panel_LayerUp_poly", False),
    ("panel_LayerDown_poly", "Layer down", "MSG_panel_LayerDown_poly", False),
    ("panel_Layer_poly", "Next layer", "MSG_panel_Layer_poly", False),
    ("panel_Render_poly", "Render", "MSG_panel_Render_poly", False),
]


def attr(**values):
    return " ".join("%s=%s" % (key, quoteattr(value, {"\n": "&#10;"})) for key, value in values.items())


def box(x, y, w=BUTTON_W, h=BUTTON_H):
    return "%.3f,%.3f,%.3f,%.3f" % (x, y, x + w, y + h)


def events(*pairs):
    inner = "".join("<event name=%s>%s</event>" % (quoteattr(name), script) for name, script in pairs if script)
    return "<events>%s</events>" % inner if inner else ""


def panel_script(message, opens_grid):
    script = "sendMessage('editor','%s')" % message
    return "setControl('select_menu','visible',1)\n" + script if opens_grid else script


def button(name, label, x, y, script="", width=BUTTON_W):
    # A button takes the size of its picture (200 x 44 pixels): the window
    # places it and scales it, label and all, to the column's width.
    scale = width * WINDOW_W / BUTTON_PICTURE_W
    return ('    <window %s>\n      <button %s>%s</button>\n    </window>\n' %
            (attr(name="win_" + name, textureDimension="button", dimension="%.3f,%.3f" % (x, y), align="LEFT|TOP",
                  scale="%.3f" % scale),
             attr(name=name, texture="button", secondaryTexture="button_down", text=label,
                  labelSize="%d" % round(LABEL_PIXELS / scale), labelDimension="0.5,0.5", labelAlign="HCENTER|VCENTER",
                  align="LEFT|TOP"),
             events(("onClickUp", script))))


def radio(name, tools, x, y):
    height = BUTTON_PITCH * len(tools)
    lines = ['    <radiopanel %s>\n' % attr(name=name, index="0", dimension=box(x, y, BUTTON_W, height),
                                            align="LEFT|TOP")]
    for i, (control, label, message, opens_grid) in enumerate(tools):
        lines.append('      <checkbox %s>%s</checkbox>\n' %
                     (attr(name=control, checkedTexture="check_on", uncheckedTexture="check_off", text=label,
                           labelSize="13", labelDimension="2.2,0.5", labelAlign="LEFT|VCENTER",
                           dimension="0.012,%.3f" % (BUTTON_PITCH * i + BUTTON_H / 2), align="LEFT|VCENTER"),
                      events(("onClickUp", panel_script(message, opens_grid)))))
    lines.append('    </radiopanel>\n')
    return "".join(lines), height


def tool_menu(menu, radio_name, tools, buttons, visible):
    out = ['  <menu %s>\n' % attr(name=menu, visible="true" if visible else "false", defaultFontName="ui")]
    text, height = radio(radio_name, tools, COLUMN_A, 0.012)
    out.append(text)
    # The buttons fill column A under the radio, then column B under the
    # main buttons.
    slots = [(COLUMN_A, 0.012 + height + 0.01 + BUTTON_PITCH * i) for i in range(20)]
    slots = [s for s in slots if s[1] + BUTTON_H <= 0.99]
    main_bottom = 0.012 + BUTTON_PITCH * len(MAIN_BUTTONS) + 0.02
    slots += [(COLUMN_B, main_bottom + BUTTON_PITCH * i) for i in range(20)]
    slots = [s for s in slots if s[1] + BUTTON_H <= 0.99]
    if len(buttons) > len(slots):
        raise SystemExit("too many buttons for %s" % menu)
    for (control, label, message, opens_grid), (x, y) in zip(buttons, slots):
        out.append(button(control, label, x, y, panel_script(message, opens_grid)))
    out.append('  </menu>\n')
    return "".join(out)


def grid_menu():
    out = ['  <menu %s>\n' % attr(name="select_menu", visible="false", defaultFontName="ui")]
    for n in range(1, CELLS + 1):
        col, row = (n - 1) % COLUMNS, (n - 1) // COLUMNS
        x, y = GRID_X + CELL_PITCH_X * col, GRID_Y + CELL_PITCH_Y * row
        # A cell stays hidden until its icon is drawn; a press on it takes
        # the item (and starts dragging a new object or polygon out).
        # The cell's button takes the size of its icon (160 x 160 pixels) and
        # is scaled down to the grid's pitch.
        out.append('    <dialog %s>\n' % attr(name="gridDialog%d" % n, visible="false", dimension=box(x, y, CELL_W, CELL_H),
                                               align="LEFT|TOP"))
        out.append('      <button %s>%s</button>\n' %
                   (attr(name="gridButton%d" % n, texture="lastplayed", secondaryTexture="lastplayed",
                         dimension="0,0", align="LEFT|TOP", scale="%.3f" % (CELL_W * WINDOW_W / ICON_PIXELS)),
                    events(("onClick", "sendMessage('editor','MSG_panel_PlaceMoveNow')"))))
        out.append('      <label %s/>\n' % attr(name="bord_text_%d" % n, text="", size="9",
                                                dimension="%.3f,%.3f" % (CELL_W / 2, CELL_H - 0.010),
                                                align="HCENTER|VCENTER"))
        out.append('      <label %s/>\n' % attr(name="bord_textb_%d" % n, text="", size="9",
                                                dimension="%.3f,%.3f" % (CELL_W / 2, 0.010), align="HCENTER|VCENTER"))
        out.append('    </dialog>\n')
    y = GRID_Y + CELL_PITCH_Y * (CELLS // COLUMNS) + 0.006
    w = (CELL_PITCH_X * COLUMNS - 0.003 - 2 * 0.004) / 3
    for i, (name, label) in enumerate((("gridnextbutton1", "<"), ("grid_back", "Up"), ("gridnextbutton2", ">"))):
        x = GRID_X + i * (w + 0.004)
        out.append(button(name, label, x, y, width=w))
    out.append('  </menu>\n')
    return "".join(out)


def main_menu():
    out = ['  <menu %s>\n' % attr(name="main_menu", defaultFontName="ui")]
    for i, (name, label, script) in enumerate(MAIN_BUTTONS):
        out.append(button(name, label, COLUMN_B, 0.012 + BUTTON_PITCH * i, script))
    out.append('  </menu>\n')
    return "".join(out)


def dialog_set():
    return "".join([
        '<?xml version="1.0" encoding="utf-8"?>\n',
        '<!-- Made by tools/content/make_editor_menu.py. -->\n',
        '<dialogs name="editor_menu" ratioKeep="false" newStyle="true">\n',
        '  <load>\n',
        '    <font path="font/" file="ui"/>\n',
        '    <atlas path="texture/ui/" file="qx_ui" useAtlas="true"/>\n',
        '    <texture path="texture/editor/" file="lastplayed"/>\n',
        '  </load>\n',
        main_menu(),
        tool_menu("object_menu", "build_radio2", OBJECT_TOOLS, OBJECT_BUTTONS, True),
        tool_menu("poly_menu", "build_radio", POLY_TOOLS, POLY_BUTTONS, False),
        grid_menu(),
        # The status line, centred on the table's view left of the columns.
        '  <menu name="render_status_menu" visible="false" defaultFontName="ui">\n',
        '    <label name="render_status_text" text="Loading" size="24" dimension="%.3f,0.5" '
        'align="HCENTER|VCENTER"/>\n' % (COLUMN_A / 2),
        '  </menu>\n',
        # The global scripts the editor runs: back to the object view, the
        # message a panel click hands over in "parm", and the grid shown or
        # hidden.
        '  <events>\n',
        '    <event name="backmenu">setControl(\'select_menu\',\'visible\',0)\n'
        'setControl(\'poly_menu\',\'visible\',0)\nsetControl(\'object_menu\',\'visible\',1)</event>\n',
        '    <event name="sendmessage">sendMessage(\'editor\',parm)</event>\n',
        '    <event name="onSelectMesh">setControl(\'select_menu\',\'visible\',1)</event>\n',
        '    <event name="selectmenuvisible">setControl(\'select_menu\',\'visible\',1)</event>\n',
        '    <event name="selectmenuhide">setControl(\'select_menu\',\'visible\',0)</event>\n',
        '  </events>\n',
        '</dialogs>\n',
    ])


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    path = os.path.join(argv[1], "script", "editor", "qx_menu_editor_menu.xml")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(dialog_set())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
