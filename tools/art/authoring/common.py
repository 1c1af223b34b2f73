import os
ROOT=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'assets')
CYAN='#2fd4f0'; CYAN_D='#0f8fb0'; CREAM='#fff1d0'; CREAM_D='#e9d3a4'
DARK='#0d1824'; DARK2='#1a2c3d'; ORANGE='#ff8a2a'
def svg(w,h,body,defs='',size=None):
    # `size` (width, height) shows the w x h drawing at another size in points.
    d = f'<defs>{defs}</defs>' if defs else ''
    sw, sh = size if size else (w, h)
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{sw}" height="{sh}" viewBox="0 0 {w} {h}">{d}\n{body}\n</svg>\n'
def write(rel, text):
    p=os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p,'w') as f: f.write(text)
def lg(id, stops, x1=0,y1=0,x2=0,y2=1, units=''):
    st=''.join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a is not None else '') + '/>' for o,c,a in [(s+(None,))[:3] if len(s)==2 else s for s in stops])
    u = f' gradientUnits="{units}"' if units else ''
    return f'<linearGradient id="{id}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}"{u}>{st}</linearGradient>'
def rg(id, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=''):
    st=''.join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a is not None else '') + '/>' for o,c,a in [(s+(None,))[:3] if len(s)==2 else s for s in stops])
    f = (f' fx="{fx}"' if fx is not None else '') + (f' fy="{fy}"' if fy is not None else '')
    u = f' gradientUnits="{units}"' if units else ''
    return f'<radialGradient id="{id}" cx="{cx}" cy="{cy}" r="{r}"{f}{u}>{st}</radialGradient>'
FONT='font-family="DejaVu Sans" font-weight="bold"'
def text(x,y,s,size,fill,anchor='middle',extra=''):
    return f'<text x="{x}" y="{y}" {FONT} font-size="{size}" text-anchor="{anchor}" fill="{fill}" {extra}>{s}</text>'
def outlined(x,y,s,size,fill,stroke='#10222e',sw=8,anchor='middle',italic=False,shadow=True):
    it=' font-style="italic"' if italic else ''
    out=''
    if shadow:
        out+=f'<text x="{x+3}" y="{y+4}" {FONT}{it} font-size="{size}" text-anchor="{anchor}" fill="#000" fill-opacity="0.35" stroke="#000" stroke-opacity="0.35" stroke-width="{sw}" stroke-linejoin="round">{s}</text>'
    out+=f'<text x="{x}" y="{y}" {FONT}{it} font-size="{size}" text-anchor="{anchor}" fill="{stroke}" stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round">{s}</text>'
    out+=f'<text x="{x}" y="{y}" {FONT}{it} font-size="{size}" text-anchor="{anchor}" fill="{fill}">{s}</text>'
    return out
