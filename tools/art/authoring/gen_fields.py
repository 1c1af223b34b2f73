import sys, math, random; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from common import *
CF='sheets/classic_f/'; ST='sheets/street_f/'; JF='sheets/jupiter_f/'; SF='sheets/storm_f/'
def cloud(w,h,blobs,fill='url(#c)'):
    return ''.join(f'<ellipse cx="{x}" cy="{y}" rx="{rx}" ry="{ry}" fill="{fill}"/>' for x,y,rx,ry in blobs)
# classic clouds: light, soft shading
for i,(w,h,bl) in enumerate([(260,110,[(70,72,60,34),(130,52,62,44),(190,70,58,34),(130,84,110,22)]),
                              (200,90,[(60,58,48,28),(110,42,52,36),(150,60,44,26),(105,70,86,18)]),
                              (320,120,[(70,80,62,32),(140,54,70,48),(220,64,70,40),(270,84,44,24),(160,92,140,22)])]):
    d=lg('c',[(0,'#ffffff'),(0.7,'#f4f8fb'),(1,'#d6e4ee')])
    write(CF+f'cf_cloud0{i}.svg', svg(w,h,cloud(w,h,bl),d))
# cars facing left (front at x small)
def car(body,w=150,h=66,roof=True,kind='sedan'):
    d=lg('b',[(0,body[0]),(1,body[1])])+lg('gl',[(0,'#dff4ff'),(1,'#7fb3cf')])
    if kind=='van':
        shell=f'<path d="M6 50 L6 20 Q8 6 24 6 L140 6 Q146 6 146 14 L146 50 Z" fill="url(#b)" stroke="#1a1f26" stroke-width="2"/><path d="M14 24 L24 12 L50 12 L50 28 L14 28 Z" fill="url(#gl)"/><rect x="56" y="12" width="36" height="16" rx="2" fill="url(#gl)"/><rect x="98" y="12" width="40" height="16" rx="2" fill="url(#gl)"/>'
    elif kind=='hatch':
        shell=f'<path d="M4 50 L4 36 Q6 28 18 26 L36 10 Q42 6 52 6 L112 6 Q124 6 128 20 L136 30 Q146 32 146 40 L146 50 Z" fill="url(#b)" stroke="#1a1f26" stroke-width="2"/><path d="M40 26 L54 12 L84 12 L84 26 Z" fill="url(#gl)"/><path d="M90 12 L112 12 Q120 12 124 26 L90 26 Z" fill="url(#gl)"/>'
    else:
        shell=f'<path d="M4 50 L4 38 Q6 30 20 28 L40 12 Q46 8 56 8 L96 8 Q106 8 114 16 L126 28 Q146 30 146 40 L146 50 Z" fill="url(#b)" stroke="#1a1f26" stroke-width="2"/><path d="M44 26 L58 14 L78 14 L78 26 Z" fill="url(#gl)"/><path d="M84 14 L100 14 Q106 14 112 20 L116 26 L84 26 Z" fill="url(#gl)"/>'
    wheels=''.join(f'<g transform="translate({x} 52)"><circle r="12" fill="#1b1f24"/><circle r="6" fill="#aab4c0"/></g>' for x in (32,118))
    b=shell+f'<rect x="4" y="36" width="8" height="5" rx="1" fill="#fff6c0"/><rect x="140" y="36" width="6" height="5" fill="#d8332a"/><path d="M10 42 L140 42" stroke="#fff" stroke-opacity="0.25" stroke-width="2"/>'+wheels
    write(CF+f'cf_car0{car.n}.svg', svg(w,h,b,d)); car.n+=1
car.n=0
car(('#ff6b4a','#b8321c')); car(('#3d8fe0','#1d4f8a'),kind='hatch'); car(('#ffd24a','#c9960e'),kind='van'); car(('#4fcf8a','#1f8a55'))
# tram car: symmetric, 300 x 120
d=lg('b',[(0,'#f2f2ec'),(0.5,'#ffcf3d'),(1,'#d89a0e')])+lg('gl',[(0,'#dff4ff'),(1,'#7fb3cf')])
b=f'''<path d="M150 6 L150 0" stroke="#333" stroke-width="3"/><path d="M120 4 L180 4" stroke="#333" stroke-width="3"/>
<rect x="4" y="10" width="292" height="92" rx="14" fill="url(#b)" stroke="#2a2a2a" stroke-width="2.5"/>
{''.join(f'<rect x="{16+i*46}" y="22" width="38" height="32" rx="4" fill="url(#gl)"/>' for i in range(6))}
<rect x="4" y="66" width="292" height="8" fill="#c03a2a"/><rect x="4" y="90" width="292" height="12" rx="4" fill="#3a3a3a"/>
{''.join(f'<g transform="translate({x} 106)"><circle r="10" fill="#1b1f24"/><circle r="4" fill="#aab4c0"/></g>' for x in (40,70,230,260))}'''
write(CF+'cf_tram.svg', svg(300,118,b,d))
# skyline 1500 x 300, soft blue-grey city with windows
random.seed(3)
d=lg('f',[(0,'#8fb3cf'),(1,'#6f93b2')])+lg('n',[(0,'#a9c6dc'),(1,'#88a9c4')])
back=''; front=''
x=0
while x<1500:
    bw=random.randint(50,110); bh=random.randint(90,230)
    back+=f'<rect x="{x}" y="{300-bh-30}" width="{bw}" height="{bh+30}" fill="url(#n)"/>'
    x+=bw-8
x=-20
while x<1500:
    bw=random.randint(60,130); bh=random.randint(60,180)
    front+=f'<rect x="{x}" y="{300-bh}" width="{bw}" height="{bh}" fill="url(#f)"/>'
    for wy in range(300-bh+12, 290, 22):
        for wx in range(x+10, x+bw-12, 18):
            if random.random()<0.8: front+=f'<rect x="{wx}" y="{wy}" width="9" height="12" fill="#e6f3fb" fill-opacity="{random.choice([0.35,0.55,0.8])}"/>'
    if random.random()<0.3: front+=f'<rect x="{x+bw/2-2}" y="{300-bh-22}" width="4" height="22" fill="#6f93b2"/>'
    x+=bw+random.randint(-6,10)
write(CF+'cf_buildings.svg', svg(1500,300,back+front,d))
# kite
d=lg('k1',[(0,'#ff5a5a'),(1,'#c82a3a')])+lg('k2',[(0,'#ffd24a'),(1,'#e09a10')])
b='''<path d="M60 4 L110 60 L60 140 L10 60 Z" fill="url(#k1)" stroke="#fff" stroke-width="3" stroke-linejoin="round"/>
<path d="M60 4 L110 60 L60 60 Z" fill="url(#k2)"/><path d="M10 60 L60 60 L60 140 Z" fill="url(#k2)"/>
<path d="M60 4 L60 140 M10 60 L110 60" stroke="#5a3a22" stroke-width="2"/>
<path d="M60 140 Q48 152 60 162 Q72 172 60 184" fill="none" stroke="#5a3a22" stroke-width="2"/>
<path d="M54 150 L66 156 L54 162 Z M54 170 L66 176 L54 182 Z" fill="#2fd4f0"/>'''
write(CF+'cf_kite.svg', svg(120,190,b,d))
# birds: drawn white so Parts' tint (black or white) reads; wing angle follows a flap cycle
def bird(a, w=48, h=36, tail=True):
    # a: wing tip height offset (-1 up .. 1 down)
    cy=h/2; tip=cy - 14*a; mid=cy - 6*a
    body=f'<ellipse cx="{w/2}" cy="{cy+2}" rx="9" ry="4.5" fill="#fff"/><circle cx="{w/2+9}" cy="{cy}" r="3.6" fill="#fff"/><path d="M{w/2+12} {cy} l4 1 l-4 1.5 Z" fill="#fff"/>'
    wings=f'<path d="M{w/2-2} {cy} Q{w/2-10} {mid} {2} {tip} Q{w/2-8} {mid+5} {w/2+2} {cy+3} Z" fill="#fff"/><path d="M{w/2+2} {cy} Q{w/2+8} {mid} {w-2} {tip} Q{w/2+10} {mid+5} {w/2-2} {cy+3} Z" fill="#fff" fill-opacity="0.9"/>'
    t=f'<path d="M{w/2-8} {cy+2} l-7 -3 l1 6 Z" fill="#fff"/>' if tail else ''
    return svg(w,h, wings+body+t)
for i in range(6):
    write(CF+f'cf_birdAnim00_{i:02d}.svg', bird(math.cos(2*math.pi*i/6)))
for i in range(10):
    write(CF+f'cf_birdAnim01_{i:02d}.svg', bird(0.9*math.cos(2*math.pi*i/10), 56, 40))
# ---- street ----
def neon(name,w,h,word,col):
    d=''
    b=f'''<rect x="4" y="4" width="{w-8}" height="{h-8}" rx="14" fill="#0b0a16" fill-opacity="0.7" stroke="{col}" stroke-opacity="0.35" stroke-width="10"/>
<rect x="4" y="4" width="{w-8}" height="{h-8}" rx="14" fill="none" stroke="{col}" stroke-width="3.5"/>
<text x="{w/2}" y="{h/2+h*0.17}" font-family="DejaVu Sans" font-weight="bold" font-style="italic" font-size="{h*0.48}" text-anchor="middle" fill="none" stroke="{col}" stroke-opacity="0.4" stroke-width="9">{word}</text>
<text x="{w/2}" y="{h/2+h*0.17}" font-family="DejaVu Sans" font-weight="bold" font-style="italic" font-size="{h*0.48}" text-anchor="middle" fill="#fff" stroke="{col}" stroke-width="2.5">{word}</text>'''
    write(ST+name, svg(w,h,b))
neon('stf_neon00.svg',260,90,'HOOPS','#ff4fd8')
neon('stf_neon01.svg',200,80,'24/7','#3ff0ff')
d=rg('l',[(0,'#fff6c8'),(1,'#ffb347')])
write(ST+'stf_window00.svg', svg(70,84,f'<rect x="2" y="2" width="66" height="80" fill="url(#l)"/><path d="M35 2 L35 82 M2 42 L68 42" stroke="#5a3a22" stroke-width="4"/><rect x="2" y="2" width="66" height="20" fill="#c0603a" fill-opacity="0.55"/>',d))
d=rg('l',[(0,'#e6fbff'),(1,'#6fc8e0')])
write(ST+'stf_window01.svg', svg(70,84,f'<rect x="2" y="2" width="66" height="80" fill="url(#l)"/><path d="M35 2 L35 82 M2 42 L68 42" stroke="#2a3a4a" stroke-width="4"/><path d="M6 6 L30 38" stroke="#fff" stroke-opacity="0.5" stroke-width="5"/>',d))
# air conditioner: body (front with a round hole), back plate, blade
d=lg('b',[(0,'#d8dde3'),(1,'#9aa6b2')])
hole='M120 20 a46 46 0 1 0 0.1 0 Z'
b=f'<path d="M2 4 Q2 2 6 2 L194 2 Q198 2 198 6 L198 120 Q198 124 194 124 L6 124 Q2 124 2 120 Z M{134-46} {48} a46 46 0 1 0 92 0 a46 46 0 1 0 -92 0 Z" fill="url(#b)" fill-rule="evenodd" stroke="#4a5560" stroke-width="2"/>'
b+=''.join(f'<path d="M12 {20+k*14} L70 {20+k*14}" stroke="#6a7682" stroke-width="4" stroke-linecap="round"/>' for k in range(7))+''.join(f'<path d="M12 {112} L190 {112}" stroke="#6a7682" stroke-width="3"/>' for _ in [0])
b+=f'<circle cx="134" cy="48" r="46" fill="none" stroke="#4a5560" stroke-width="4"/>'+''.join(f'<path d="M{134-46} {48+dy} L{134+46} {48+dy}" stroke="#4a5560" stroke-width="2.5"/>' for dy in (-30,-15,0,15,30))
# Drawn at 200 x 126, shown at 140 x 88 so two units 150 points apart stand side by side.
write(ST+'stf_ac03.svg', svg(200,126,b,d,size=(140,88)))
write(ST+'stf_ac00.svg', svg(100,100,'<circle cx="50" cy="50" r="48" fill="#1d232a"/><circle cx="50" cy="50" r="10" fill="#3a434d"/>',size=(70,70)))
d=lg('f',[(0,'#aab4c0'),(1,'#5b6b7b')])
blade=''.join(f'<path d="M46 46 C30 10 56 4 62 16 C66 26 58 38 54 46 Z" fill="url(#f)" transform="rotate({a} 50 50)"/>' for a in (0,90,180,270))
write(ST+'stf_ac01.svg', svg(100,100,blade+'<circle cx="50" cy="50" r="9" fill="#d8dde3" stroke="#3a434d" stroke-width="2"/>',d,size=(70,70)))
# chain-link fence panel with posts, and its shadow
mesh=''.join(f'<path d="M{x} 8 L{x+60} 128" stroke="#aab4c0" stroke-opacity="0.75" stroke-width="1.6"/><path d="M{x+60} 8 L{x} 128" stroke="#aab4c0" stroke-opacity="0.75" stroke-width="1.6"/>' for x in range(-60,140,12))
b=f'<defs><clipPath id="m"><rect x="4" y="8" width="112" height="120"/></clipPath></defs><g clip-path="url(#m)">{mesh}</g><rect x="0" y="2" width="7" height="130" rx="2" fill="#7b8894"/><rect x="0" y="4" width="120" height="5" fill="#8a96a3"/><rect x="0" y="124" width="120" height="4" fill="#6a7682"/>'
write(ST+'stf_fenceCk.svg', svg(120,132,b))
write(ST+'stf_fence_shadow.svg', svg(120,40,'<path d="M0 0 L120 0 L150 40 L30 40 Z" fill="#000" fill-opacity="0.28"/>'.replace('150','120').replace('L30 40','L24 40'),''))
d=lg('c',[(0,'#3a3f4a'),(1,'#1b1e24')])
b='''<path d="M30 78 Q22 50 40 40 Q44 20 56 22 L60 12 L66 24 L72 12 L74 28 Q84 40 80 60 Q96 66 96 78 Z" fill="url(#c)"/>
<path d="M92 76 Q112 70 108 46 Q106 36 114 34" fill="none" stroke="#2a2e36" stroke-width="7" stroke-linecap="round"/>
<ellipse cx="60" cy="36" rx="3" ry="4" fill="#c8f060"/><ellipse cx="71" cy="36" rx="3" ry="4" fill="#c8f060"/>'''
write(ST+'stf_cat.svg', svg(120,80,b,d))
d=lg('bin',[(0,'#4f7a5a'),(1,'#2b4a34')])+lg('bag',[(0,'#3a3f4a'),(1,'#16191e')])
b='''<rect x="20" y="40" width="110" height="110" rx="6" fill="url(#bin)" stroke="#1a2a1e" stroke-width="3"/><rect x="12" y="30" width="126" height="16" rx="5" fill="#5f8a6a" stroke="#1a2a1e" stroke-width="3"/>
<path d="M40 60 L40 140 M75 60 L75 140 M110 60 L110 140" stroke="#1a2a1e" stroke-opacity="0.5" stroke-width="4"/>
<path d="M120 150 Q112 110 140 100 Q150 86 166 98 Q196 104 190 150 Z" fill="url(#bag)"/><path d="M150 96 l4 -10 l6 10" fill="none" stroke="#16191e" stroke-width="3"/>
<path d="M2 150 Q6 130 24 132 Q30 118 44 130 L40 150 Z" fill="url(#bag)"/><rect x="60" y="18" width="26" height="14" rx="2" fill="#c8a070" transform="rotate(-12 73 25)"/>'''
write(ST+'stf_garbage.svg', svg(200,152,b,d))
# ---- jupiter ----
# star tiles 512 x 750: same vertical gradient, no star within 8 points of the left or right edge
for t in range(5):
    random.seed(100+t)
    d=lg('s',[(0,'#04030d'),(0.6,'#0b0a24'),(1,'#1a1240')])
    stars=''
    for _ in range(110):
        x=random.uniform(10,502); y=random.uniform(6,744); r=random.choice([0.7,0.9,1.1,1.4,1.9])
        stars+=f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r}" fill="{random.choice(["#ffffff","#fff1d0","#cfe9ff"])}" fill-opacity="{random.choice([0.5,0.7,0.9,1])}"/>'
    for _ in range(3):
        x=random.uniform(40,470); y=random.uniform(30,700)
        stars+=f'<g transform="translate({x:.0f} {y:.0f})" fill="#fff"><circle r="2.2"/><path d="M-8 0 L8 0 M0 -8 L0 8" stroke="#fff" stroke-opacity="0.7" stroke-width="1"/></g>'
    write(JF+f'jf_starSky0{t}.svg', svg(512,750,f'<rect width="512" height="750" fill="url(#s)"/>'+stars,d))
def nebula(name,w,h,cols,seed):
    random.seed(seed)
    d=''.join(rg(f'n{i}',[(0,c,0.55),(0.5,c,0.22),(1,c,0)]) for i,c in enumerate(cols))
    b=''
    for k in range(7):
        i=k%len(cols)
        cx,cy=round(random.uniform(0.25,0.75)*w),round(random.uniform(0.3,0.7)*h)
        rx,ry=round(random.uniform(0.25,0.5)*w),round(random.uniform(0.25,0.45)*h)
        # Inside the frame, so every glow fades out before the picture's edge.
        rx,ry=min(rx,cx,w-cx),min(ry,cy,h-cy)
        b+=f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="url(#n{i})"/>'
    write(JF+name, svg(w,h,b,d))
nebula('jf_nebula00.svg',700,380,['#8a4ae0','#2fd4f0','#e0446a'],5)
nebula('jf_nebula01.svg',520,340,['#4a6ae0','#b04ae0','#2fd4a0'],6)
# planets drawn light so tints read
d=rg('p',[(0,'#ffffff'),(0.7,'#e6e0d8'),(1,'#a8a098')],0.38,0.35,0.7)
bands=''.join(f'<path d="M8 {y} Q100 {y+10} 192 {y}" stroke="#b8ada0" stroke-opacity="0.5" stroke-width="{sw}" fill="none"/>' for y,sw in [(60,8),(86,5),(112,10),(140,6)])
write(JF+'jf_planet00.svg', svg(200,200,f'<defs><clipPath id="k"><circle cx="100" cy="100" r="96"/></clipPath></defs><circle cx="100" cy="100" r="96" fill="url(#p)"/><g clip-path="url(#k)">{bands}<ellipse cx="130" cy="116" rx="18" ry="10" fill="#c8bcb0"/></g><circle cx="100" cy="100" r="96" fill="none" stroke="#fff" stroke-opacity="0.4" stroke-width="2"/>',d))
d=rg('p',[(0,'#ffffff'),(0.75,'#d8dde6'),(1,'#8a94a6')],0.4,0.35,0.7)
write(JF+'jf_planet01.svg', svg(240,140,f'<ellipse cx="120" cy="74" rx="116" ry="24" fill="none" stroke="#e8ecf2" stroke-opacity="0.7" stroke-width="7"/><circle cx="120" cy="70" r="52" fill="url(#p)"/><path d="M10 76 Q120 102 230 76" fill="none" stroke="#f4f6fa" stroke-width="7"/><circle cx="104" cy="56" r="7" fill="#b8c0cc" fill-opacity="0.6"/>',d))
d=lg('pan',[(0,'#2a5aa8'),(1,'#16306a')],0,0,1,0)
panel=lambda x: f'<rect x="{x}" y="30" width="60" height="28" fill="url(#pan)" stroke="#c9d4de" stroke-width="2"/><path d="M{x+20} 30 L{x+20} 58 M{x+40} 30 L{x+40} 58 M{x} 44 L{x+60} 44" stroke="#6a8ac8" stroke-width="1"/>'
write(JF+'jf_satellite.svg', svg(180,90,panel(2)+panel(118)+'<rect x="62" y="41" width="56" height="6" fill="#aab4c0"/><rect x="72" y="22" width="36" height="44" rx="4" fill="#e8c84a" stroke="#8a6a10" stroke-width="2"/><path d="M90 22 L90 8" stroke="#c9d4de" stroke-width="3"/><circle cx="90" cy="8" r="6" fill="none" stroke="#c9d4de" stroke-width="3"/>',d))
d=lg('t',[(0,'#ffb347',0),(0.7,'#ffd27a',0.6),(1,'#ffffff',1)],0,0,1,0)+rg('h',[(0,'#ffffff'),(0.5,'#ffe6a0'),(1,'#ffb347',0)])
write(JF+'jf_comet01.svg', svg(220,40,'<g transform="translate(220 0) scale(-1 1)"><path d="M0 20 L196 8 Q210 20 196 32 Z" fill="url(#t)"/><circle cx="200" cy="20" r="16" fill="url(#h)"/><circle cx="200" cy="20" r="7" fill="#fff"/></g>',d))
# comet head at the right: anchor (0, 0.5) and rotated to fly along its path (tail behind)
d=rg('s',[(0,'#ffffff'),(0.25,'#fff6c8'),(0.5,'#ffd24a',0.9),(1,'#ff8a2a',0)])
rays=''.join(f'<path d="M100 100 L{100+96*math.cos(math.radians(a)):.1f} {100+96*math.sin(math.radians(a)):.1f}" stroke="#fff1c0" stroke-opacity="0.45" stroke-width="{3 if i%2 else 6}" stroke-linecap="round"/>' for i,a in enumerate(range(0,360,30)))
write(JF+'jf_sun.svg', svg(200,200,rays+'<circle cx="100" cy="100" r="80" fill="url(#s)"/>',d))
for i,(c,r,ring) in enumerate([('#7ff0ff',40,False),('#ffd27a',28,True),('#ff8ad8',48,False)]):
    d=rg('f',[(0,c,0.7),(0.6,c,0.25),(1,c,0)])
    extra=f'<circle cx="50" cy="50" r="{r*0.8}" fill="none" stroke="{c}" stroke-opacity="0.5" stroke-width="2"/>' if ring else ''
    write(JF+f'jf_flare0{i}.svg', svg(100,100,f'<circle cx="50" cy="50" r="{r}" fill="url(#f)"/>'+extra,d))
# ---- storm ----
for i,(w,h,bl) in enumerate([(520,220,[(120,120,110,70),(250,90,130,84),(380,120,120,70),(260,150,220,50)]),
                              (640,240,[(130,130,120,74),(300,100,160,92),(470,130,140,76),(320,170,280,50)]),
                              (520,220,[(140,120,120,70),(270,96,130,80),(400,124,110,66),(260,152,220,48)])]):
    d=lg('c',[(0,'#ffffff'),(0.6,'#e4e8ec'),(1,'#b8c0c8')])
    b=cloud(w,h,bl)+''.join(f'<ellipse cx="{x}" cy="{y+ry*0.45:.0f}" rx="{rx*0.8:.0f}" ry="{ry*0.4:.0f}" fill="#9aa4ae" fill-opacity="0.35"/>' for x,y,rx,ry in bl)
    write(SF+f'sf_cloud0{i}.svg', svg(w,h,b,d))
# A bolt hangs from the frame's centre, where the cloud places it, down to the frame's bottom: the
# top half is empty (the sheet trims it away but keeps the frame's size), so the bolt starts inside
# its cloud near the top of the screen and strikes down towards the court.
def bolt(name,pts,w,length):
    h=2*length
    top=min(y for _,y in pts); k=(length-10)/(max(y for _,y in pts)-top)
    p=' '.join(f'{x},{length+(y-top)*k:.0f}' for x,y in pts)
    b=f'<polyline points="{p}" fill="none" stroke="#bfe6ff" stroke-opacity="0.35" stroke-width="16" stroke-linejoin="round" stroke-linecap="round"/><polyline points="{p}" fill="none" stroke="#fff6c0" stroke-width="6" stroke-linejoin="round" stroke-linecap="round"/><polyline points="{p}" fill="none" stroke="#fff" stroke-width="2.5" stroke-linejoin="round"/>'
    write(SF+name, svg(w,h,b))
bolt('sf_lightning00.svg',[(60,8),(44,80),(72,90),(34,180),(58,186),(28,290)],110,460)
bolt('sf_lightning01.svg',[(40,8),(62,70),(36,84),(70,170),(46,178),(80,260),(60,250),(86,330)],120,480)
