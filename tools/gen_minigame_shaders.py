#!/usr/bin/env python3
"""Writes the minigame shader set into content/shader/minigame/: plain looks
(texture x vertex colour, a soft light from the shadow light's direction),
each description declaring the uniforms the front end and the renderer
write. linemini.cxsh is kept as it is."""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "shader", "minigame")

HEAD = """<?xml version="1.0" encoding="utf-8"?>
<!-- {comment} -->
<shader>
  <options>
    <vertex precisionInteger="high" precisionFloat="high" precisionMatrix="high"/>
    <pixel precisionInteger="medium" precisionFloat="medium" precisionMatrix="medium"/>
  </options>
"""

SHADOW_UNIFORMS = """    <mat4 name="shadowMVP"/>
    <vec3 name="shadowLightDir"/>
    <vec3 name="shadowLight"/>
"""

LIT_VERTEX = """    vec4 placed = {pos};
    gl_Position = mul(ModelViewProjectionMatrix, placed);
    uv = get_texture;
    color = get_color;
    normal = normalize(mul(ModelMatrix, vec4({nrm}, 0.0)).xyz);
    worldPos = mul(ModelMatrix, placed).xyz;
    shadowCoord = mul(shadowMVP, vec4(worldPos, 1.0));
"""

LIT_PIXEL = """    // Half ambient, half light: the shadow light's direction and its
    // position; a little darker behind the shadow map's light.
    vec3 n = normalize(normal);
    float sun = max(dot(n, -normalize(shadowLightDir)), 0.0);
    float lamp = max(dot(n, normalize(shadowLight - worldPos)), 0.0);
    float light = (0.5 + 0.25 * sun + 0.25 * lamp) * mix(0.9, 1.0, step(0.0, shadowCoord.w));
    vec4 base = texture2D(Texture0, uv) * color;
    gl_FragColor = vec4(base.rgb * light{shade}, base.a{alpha});
"""

LIT_VARYINGS = """  <varyings>
    <vec2 name="uv" precision="medium"/>
    <vec4 name="color" precision="medium"/>
    <vec3 name="normal" precision="medium"/>
    <vec3 name="worldPos" precision="high"/>
    <vec4 name="shadowCoord" precision="high"/>
  </varyings>
"""


def lit(comment, extra_uniforms="", alpha="", pos="vec4(get_position, 1.0)", nrm="get_normal", prelude="", shade=""):
    return (HEAD.format(comment=comment) + "  <uniforms>\n    <sampler2D id=\"0\"/>\n" + SHADOW_UNIFORMS +
            extra_uniforms + "  </uniforms>\n" + LIT_VARYINGS + "  <vertex>\n" + prelude +
            LIT_VERTEX.format(pos=pos, nrm=nrm) + "  </vertex>\n  <pixel>\n" + LIT_PIXEL.format(alpha=alpha, shade=shade) +
            "  </pixel>\n</shader>\n")


def flat(comment, uniforms, vertex, pixel, varyings):
    text = HEAD.format(comment=comment)
    if uniforms:
        text += "  <uniforms>\n" + uniforms + "  </uniforms>\n"
    if varyings:
        text += "  <varyings>\n" + varyings + "  </varyings>\n"
    return text + "  <vertex>\n" + vertex + "  </vertex>\n  <pixel>\n" + pixel + "  </pixel>\n</shader>\n"


# The world frame's values: "gametime" sways grass and trees (more towards
# their tops), "terepShadow" darkens the cars over ground whose shadows are
# not baked yet (0 until the frame first writes it: no shade), "carpos"
# darkens the ground under the car.
GAMETIME_UNIFORM = '    <float name="gametime"/>\n'
SWAY_POSITION = "vec4(get_position + vec3(sin(gametime * 2.0 + get_position.x) * 0.05 * get_position.y, 0.0, 0.0), 1.0)"
TERRAIN_SHADE_UNIFORM = '    <float name="terepShadow"/>\n'
TERRAIN_SHADE = " * mix(1.0, terepShadow, step(0.0001, terepShadow))"
CAR_POSITION_UNIFORM = '    <vec4 name="carpos"/>\n'
UNDER_CAR_SHADE = " * (1.0 - 0.35 * (1.0 - smoothstep(0.5, 2.5, length(worldPos.xz - carpos.xz))))"

TEX_VARYINGS = """    <vec2 name="uv" precision="medium"/>
    <vec4 name="color" precision="medium"/>
"""
TEX_VERTEX = """    gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));
    uv = get_texture;
    color = get_color;
"""
TRACK_PRELUDE = """    // The link's matrix: the tag k / 256 in the second coordinate's u.
    mat4 link = tankchainmats[int(floor(get_texture2.x * 256.0 + 0.5))];
"""
TRACK_UNIFORMS = '    <mat4 name="tankchainmats" size="20"/>\n'

ALPHACUT_UNIFORMS = """    <sampler2D id="0"/>
    <sampler2D id="1"/>
    <vec4 name="uv_atlas"/>
    <float name="alpha_clip"/>
    <int name="enabled"/>
"""
ALPHACUT_PIXEL = """    vec4 base = texture2D(Texture0, uv) * color;
    // The button's place in its atlas item picks the gradient's value; the
    // part past the reload threshold is cut away.
    vec2 span = max(uv_atlas.zw - uv_atlas.xy, vec2(0.0001, 0.0001));
    vec2 local = (uv - uv_atlas.xy) / span;
    float g = texture2D(Texture1, local).r;
    if (enabled != 0 &amp;&amp; g &gt; alpha_clip) {{
      base.rgb *= 0.35;
    }}
    gl_FragColor = base;
"""

SHADOW_DEPTH_VERTEX = """    vec4 seen = mul(qmatrix, mul(ModelMatrix, vec4(get_position, 1.0)));
    lightDepth = seen.z / seen.w * 0.5 + 0.5;
    gl_Position = seen;
"""
SHADOW_DEPTH_PIXEL = """    float d = clamp(lightDepth, 0.0, 1.0) * 255.0;
    gl_FragColor = vec4(floor(d) / 255.0, fract(d), 0.0, 1.0);
"""


def shaders():
    out = {}
    out["shrender"] = flat("shrender: the light view's depth, packed into red and green.",
                           '    <mat4 name="qmatrix"/>\n', SHADOW_DEPTH_VERTEX, SHADOW_DEPTH_PIXEL,
                           '    <float name="lightDepth" precision="high"/>\n')
    out["shrender2"] = out["shrender"].replace("shrender:", "shrender2:")
    out["standard"] = flat("standard: texture x vertex colour.", '    <sampler2D id="0"/>\n',
                           TEX_VERTEX, "    gl_FragColor = texture2D(Texture0, uv) * color;\n", TEX_VARYINGS)
    out["metal"] = lit("metal: the cars' shiny parts.")
    out["light_texshine"] = lit("light_texshine: the car and tank bodies; the tank fades by tankopacity.",
                               '    <float name="tankopacity"/>\n' + TERRAIN_SHADE_UNIFORM, alpha=" * tankopacity",
                               shade=TERRAIN_SHADE)
    out["light_texshine_terep"] = lit("light_texshine_terep: the terrain.")
    out["light_texshinewhl"] = lit("light_texshinewhl: the player's tank track, each vertex placed by its link's matrix.",
                                  TRACK_UNIFORMS + TERRAIN_SHADE_UNIFORM, pos="mul(link, vec4(get_position, 1.0))",
                                  nrm="mul(link, vec4(get_normal, 0.0)).xyz", prelude=TRACK_PRELUDE,
                                  shade=TERRAIN_SHADE)
    out["light_texshinewhl2"] = out["light_texshinewhl"].replace(
        "light_texshinewhl: the player's tank track", "light_texshinewhl2: the other tanks' tracks")
    out["light_texshinewhl_3"] = lit("light_texshinewhl_3: the wheels.", TERRAIN_SHADE_UNIFORM, shade=TERRAIN_SHADE)
    out["explosionmini"] = flat("explosionmini: explosion meshes faded by the mesh's opacity (opaque).",
                                '    <sampler2D id="0"/>\n    <float name="opaque"/>\n', TEX_VERTEX,
                                "    vec4 base = texture2D(Texture0, uv) * color;\n"
                                "    gl_FragColor = vec4(base.rgb, base.a * opaque);\n", TEX_VARYINGS)
    out["diffuse"] = lit("diffuse: plain lit meshes.")
    for name in ["shadowmap2", "shadowmap4", "shadowmap5", "shadowmap52"]:
        out[name] = lit(name + ": world meshes lit from the shadow light.")
    out["shadowmap"] = lit("shadowmap: world meshes lit from the shadow light, darker under the car.",
                           CAR_POSITION_UNIFORM, shade=UNDER_CAR_SHADE)
    for name in ["shadowmap5grass", "shadowmap5wood", "shadowmap5flower", "flag5"]:
        out[name] = lit(name + ": world meshes lit from the shadow light, swaying with the game time.",
                        GAMETIME_UNIFORM, pos=SWAY_POSITION)
    out["roaddeform"] = lit("roaddeform: the road surface.")
    for k in range(1, 7):
        out["alphacut%d" % k] = flat(
            "alphacut%d: a shoot button darkened where the timer gradient passes alpha_clip." % k,
            ALPHACUT_UNIFORMS, TEX_VERTEX, ALPHACUT_PIXEL.format(), TEX_VARYINGS)
    out["lineGun"] = flat("lineGun: the gun's aim line in its vertex colour.", "",
                          "    gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));\n"
                          "    color = get_color;\n", "    gl_FragColor = color;\n",
                          '    <vec4 name="color" precision="medium"/>\n')
    out["opacitymini"] = flat("opacitymini: see-through meshes.", '    <sampler2D id="0"/>\n', TEX_VERTEX,
                              "    gl_FragColor = texture2D(Texture0, uv) * color;\n", TEX_VARYINGS)
    for name in ["tree_torzs", "tree_lomb", "tree_fu"]:
        out[name] = flat(name + ": trees and grass, cut where the texture is clear, swaying with the game time.",
                         '    <sampler2D id="0"/>\n' + GAMETIME_UNIFORM,
                         TEX_VERTEX.replace("vec4(get_position, 1.0)", SWAY_POSITION),
                         "    vec4 base = texture2D(Texture0, uv) * color;\n"
                         "    if (base.a &lt; 0.5) {\n      discard;\n    }\n"
                         "    gl_FragColor = base;\n", TEX_VARYINGS)
    # The set-up's depth passes: the view depth in red and green, the alpha
    # variant cut where the texture is clear.
    out["depth"] = flat("depth: the view depth, packed into red and green.", "", TEX_VERTEX,
                        "    float d = gl_FragCoord.z * 255.0;\n"
                        "    gl_FragColor = vec4(floor(d) / 255.0, fract(d), 0.0, 1.0);\n", TEX_VARYINGS)
    out["depth_alpha"] = flat("depth_alpha: the view depth of meshes cut where their texture is clear.",
                              '    <sampler2D id="0"/>\n', TEX_VERTEX,
                              "    if (texture2D(Texture0, uv).a &lt; 0.5) {\n      discard;\n    }\n"
                              "    float d = gl_FragCoord.z * 255.0;\n"
                              "    gl_FragColor = vec4(floor(d) / 255.0, fract(d), 0.0, 1.0);\n", TEX_VARYINGS)
    # Not in the set: the particle worlds' and the level start's.
    out["alpha"] = flat("alpha: blended texture x vertex colour.", '    <sampler2D id="0"/>\n', TEX_VERTEX,
                        "    gl_FragColor = texture2D(Texture0, uv) * color;\n", TEX_VARYINGS)
    out["pointspritemini"] = flat(
        "pointspritemini: camera-facing dust particles; usecoloralpha takes the alpha from the vertex colour.",
        '    <sampler2D id="0"/>\n    <int name="usecoloralpha"/>\n',
        """    vec4 centre = mul(ModelViewMatrix, vec4(get_position, 1.0));
    float c = cos(get_texture2.x);
    float s = sin(get_texture2.x);
    vec2 corner = get_normal.xy;
    centre.xy += vec2(corner.x * c - corner.y * s, corner.x * s + corner.y * c) * get_texture.x;
    gl_Position = mul(ProjectionMatrix, centre);
    uv = corner + vec2(0.5, 0.5);
    color = get_color;
    fade = get_texture.y;
""",
        """    vec4 t = texture2D(Texture0, uv);
    float a = usecoloralpha != 0 ? color.a : 1.0;
    gl_FragColor = vec4(t.rgb * color.rgb, t.a * fade * a);
""", TEX_VARYINGS + '    <float name="fade" precision="medium"/>\n')
    return out


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, text in sorted(shaders().items()):
        with open(os.path.join(ROOT, name + ".cxsh"), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
