"""The PNG writer of tools/make_draw2d_content.py for the content generators
in this folder: from content_png import write_png."""
import importlib.util
import os

_PATH = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "make_draw2d_content.py")
_SPEC = importlib.util.spec_from_file_location("draw2d_content", _PATH)
_MODULE = importlib.util.module_from_spec(_SPEC)
_SPEC.loader.exec_module(_MODULE)

write_png = _MODULE.write_png
