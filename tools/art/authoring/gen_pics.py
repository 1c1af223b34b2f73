import sys, math, random; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from common import *
P='pictures/'
W,H=1500,750
def floor_lines(y0,y1,col='#ffffff',op=0.5):
    # perspective court lines on a floor from y0 (back) to y1 (front)
    return (f'<g fill="none" stroke="{col}" stroke-opacity="{op}" stroke-width="4">'
            f'<path d="M0 {y0+30} L{W} {y0+30}"/><path d="M750 {y0} L750 {y1}"/>'
            f'<ellipse cx="750" cy="{(y0+y1)/2+10}" rx="150" ry="{(y1-y0)*0.22}"/>'
            f'<path d="M1500 {y0+40} Q1150 {(y0+y1)/2+20} 1500 {y1-20}"/></g>')
# ---- classic: court in front of a low wall with hedges; transparent sky above
random.seed(1)
d=lg('fl',[(0,'#b9773e'),(1,'#d99a5c')])+lg('wall',[(0,'#c9c2b4'),(1,'#9e9585')])+lg('hed',[(0,'#4f9a4a'),(1,'#2f6a34')])
# A low hedge along the wall's top: the cars on the road behind it show above it.
def bush(x):
    random.uniform(-6,6)  # the bushes once stood at different heights; the draw keeps the other pictures
    rx,ry=random.uniform(40,70),random.uniform(16,26)
    return f'<ellipse cx="{x}" cy="462" rx="{rx:.0f}" ry="{min(round(ry*0.5),12)}" fill="url(#hed)"/>'
hedge=''.join(bush(x) for x in range(0,1560,60))
planks=''.join(f'<path d="M0 {y} L{W} {y}" stroke="#8a5428" stroke-opacity="0.25" stroke-width="2"/>' for y in range(540,750,22))
b=f'''{hedge}<rect x="0" y="462" width="{W}" height="60" fill="url(#wall)"/>
{''.join(f'<rect x="{x}" y="462" width="2" height="60" fill="#8a8274" fill-opacity="0.6"/>' for x in range(0,W,90))}
<rect x="0" y="518" width="{W}" height="8" fill="#6f685c"/>
<rect x="0" y="522" width="{W}" height="228" fill="url(#fl)"/>{planks}{floor_lines(522,750)}
<rect x="0" y="722" width="{W}" height="28" fill="#8a5428" fill-opacity="0.45"/>'''
write(P+'gp_backgrounds/bg_classic.webp.svg', svg(W,H,b,d))
# ---- street: night alley, brick building, dark window panes where the lit windows go
d=lg('sky',[(0,'#070914'),(1,'#1d1a3a')])+lg('ash',[(0,'#2a2e38'),(1,'#3d4350')])+lg('br',[(0,'#4a2623'),(1,'#30191a')])+rg('lamp',[(0,'#ffd27a',0.45),(1,'#ffd27a',0)])
bricks=''.join(f'<rect x="{x+(20 if (y//20)%2 else 0)}" y="{y}" width="38" height="17" fill="#5a2e2a" fill-opacity="0.55"/>' for y in range(40,420,20) for x in range(560,1500,40))
wins=''.join(f'<rect x="{x-37}" y="{750-y-44}" width="74" height="88" fill="#10131c" stroke="#2a1614" stroke-width="5"/>' for x,y in [(855,562),(952,562),(1075,562),(855,662),(952,662),(1075,662),(954,452),(1080,452)])
b=f'''<rect width="{W}" height="{H}" fill="url(#sky)"/>
{''.join(f'<circle cx="{random.uniform(0,560):.0f}" cy="{random.uniform(0,300):.0f}" r="1.2" fill="#fff" fill-opacity="0.6"/>' for _ in range(40))}
<rect x="0" y="180" width="560" height="260" fill="#171a28"/>{''.join(f'<rect x="{x}" y="{y}" width="16" height="22" fill="#ffd27a" fill-opacity="{random.choice([0.15,0.4,0.7])}"/>' for x in range(20,540,48) for y in range(210,420,50))}
<rect x="560" y="30" width="940" height="420" fill="url(#br)"/>{bricks}{wins}
<rect x="560" y="30" width="940" height="12" fill="#24120f"/>
<rect x="0" y="420" width="{W}" height="{H-420}" fill="url(#ash)"/>
<path d="M0 440 L{W} 440" stroke="#555b68" stroke-width="6"/>
<rect x="1320" y="300" width="180" height="150" fill="#2a2e38"/><rect x="1320" y="300" width="180" height="10" fill="#3d4350"/>
{floor_lines(470,750,'#f2e7c9',0.35)}
<ellipse cx="750" cy="700" rx="500" ry="60" fill="url(#lamp)"/>
<path d="M180 720 Q200 690 240 700" stroke="#1b1e24" stroke-opacity="0.5" stroke-width="10" fill="none"/>'''
write(P+'gp_backgrounds/bg_street.webp.svg', svg(W,H,b,d))
# ---- jupiter: a glowing space deck; open sky above
d=lg('deck',[(0,'#3b3f66'),(1,'#161933')])+lg('edge',[(0,CYAN),(1,'#2a6ae0')],0,0,1,0)+lg('haze',[(0,'#5a3ad8',0),(1,'#5a3ad8',0.35)])
b=f'''<rect x="0" y="520" width="{W}" height="110" fill="url(#haze)"/>
<path d="M0 640 L{W} 640 L{W} 750 L0 750 Z" fill="url(#deck)"/>
<path d="M0 640 L{W} 640" stroke="url(#edge)" stroke-width="6"/>
{''.join(f'<path d="M{x} 640 L{x*1.3-225:.0f} 750" stroke="{CYAN}" stroke-opacity="0.25" stroke-width="2"/>' for x in range(0,1600,100))}
{''.join(f'<path d="M0 {y} L{W} {y}" stroke="{CYAN}" stroke-opacity="0.18" stroke-width="2"/>' for y in (665,695,730))}
{''.join(f'<circle cx="{x}" cy="652" r="4" fill="{CYAN}"/>' for x in range(40,W,120))}'''
write(P+'gp_backgrounds/bg_jupiter.webp.svg', svg(W,H,b,d))
# ---- storm: dark sky, hills, swaying trees, wet court
random.seed(4)
d=lg('sky',[(0,'#1b222b'),(0.6,'#3b4755'),(1,'#55636f')])+lg('hill',[(0,'#2b3a34'),(1,'#1b2622')])+lg('court',[(0,'#2f5a48'),(1,'#1f3d31')])+lg('shine',[(0,'#ffffff',0.12),(1,'#ffffff',0)])
trees=''.join(f'<g transform="translate({x} {470}) rotate(8)"><rect x="-5" y="-60" width="10" height="70" fill="#1b1410"/><ellipse cx="6" cy="-80" rx="{r}" ry="{r*1.3:.0f}" fill="#22342b"/></g>' for x,r in [(620,40),(760,55),(930,46),(1120,60),(1300,44),(1450,52)])
b=f'''<rect width="{W}" height="{H}" fill="url(#sky)"/>
<path d="M0 470 Q200 380 420 440 Q700 360 980 430 Q1240 380 1500 440 L1500 520 L0 520 Z" fill="url(#hill)"/>{trees}
<rect x="0" y="500" width="{W}" height="250" fill="url(#court)"/>
<rect x="0" y="500" width="{W}" height="90" fill="url(#shine)"/>
{floor_lines(500,750,'#e8eef2',0.55)}
{''.join(f'<ellipse cx="{random.uniform(400,1450):.0f}" cy="{random.uniform(560,740):.0f}" rx="{random.uniform(30,90):.0f}" ry="{random.uniform(4,9):.0f}" fill="#aac6d8" fill-opacity="0.18"/>' for _ in range(14))}'''
write(P+'gp_backgrounds/bg_storm.webp.svg', svg(W,H,b,d))
# ---- loading picture: dusk arena with a hoop and a flying ball
d=lg('sky',[(0,'#0c1a2e'),(0.55,'#1f4a6e'),(1,'#ff9a5a')])+rg('spot',[(0,'#fff1d0',0.5),(1,'#fff1d0',0)])+rg('ball',[(0,'#ffb366'),(0.45,'#f07a1f'),(1,'#b5460c')],0.38,0.34,0.72)+lg('fl',[(0,'#7a4a2a'),(1,'#3a2214')])
b=f'''<rect width="{W}" height="{H}" fill="url(#sky)"/>
<ellipse cx="300" cy="0" rx="320" ry="520" fill="url(#spot)"/><ellipse cx="1200" cy="0" rx="320" ry="520" fill="url(#spot)"/>
{''.join(f'<rect x="{x}" y="{560-h}" width="{w}" height="{h}" fill="#0d1a28"/>' for x,w,h in [(0,120,160),(110,90,220),(190,140,130),(320,80,260),(390,160,180),(540,110,240),(640,140,150),(770,90,300),(850,150,200),(990,110,250),(1090,160,170),(1240,100,230),(1330,170,140)])}
<rect x="0" y="560" width="{W}" height="190" fill="url(#fl)"/><path d="M0 600 L{W} 600" stroke="#fff1d0" stroke-opacity="0.4" stroke-width="4"/>
<g transform="translate(1140 220)"><rect x="-10" y="-20" width="20" height="360" fill="#c9d4de"/><rect x="-150" y="-110" width="190" height="130" rx="6" fill="#e8f4fb" fill-opacity="0.85" stroke="#fff" stroke-width="6"/>
<rect x="-90" y="-60" width="60" height="46" fill="none" stroke="#e0442a" stroke-width="6"/><path d="M-170 20 L-60 20" stroke="#ff5a1a" stroke-width="10" stroke-linecap="round"/>
<path d="M-164 24 L-150 90 L-80 90 L-66 24 M-150 90 L-115 24 L-80 90 M-164 24 L-115 90 L-66 24" fill="none" stroke="#fff" stroke-width="4"/></g>
<path d="M200 520 Q600 40 930 200" fill="none" stroke="#fff1d0" stroke-opacity="0.5" stroke-width="6" stroke-dasharray="16 16"/>
<g transform="translate(930 200)"><circle r="46" fill="url(#ball)"/><g fill="none" stroke="#3a1a08" stroke-width="3.5"><circle r="46"/><path d="M0 -46 L0 46 M-46 0 L46 0 M-28 -36 C-12 -16 -12 16 -28 36 M28 -36 C12 -16 12 16 28 36"/></g></g>'''
write(P+'loading/loading.webp.svg', svg(W,H,b,d))
# ---- menu still: night arena with spotlights, seats and a glossy court
d=lg('bg',[(0,'#07111c'),(0.6,'#0f2538'),(1,'#0a1622')])+rg('spot',[(0,CYAN,0.35),(1,CYAN,0)])+rg('warm',[(0,'#ffb366',0.3),(1,'#ffb366',0)])+lg('court',[(0,'#16324a'),(1,'#0b1a28')])
random.seed(9)
seats=''.join(f'<circle cx="{x+(8 if r%2 else 0)}" cy="{250+r*22}" r="6" fill="{random.choice(["#1d3850","#24496a","#173049","#ff8a2a"])}" fill-opacity="0.7"/>' for r in range(8) for x in range(0,W,18))
b=f'''<rect width="{W}" height="{H}" fill="url(#bg)"/>{seats}
<ellipse cx="260" cy="80" rx="380" ry="620" fill="url(#spot)"/><ellipse cx="1240" cy="80" rx="380" ry="620" fill="url(#spot)"/><ellipse cx="750" cy="200" rx="520" ry="300" fill="url(#warm)"/>
<rect x="0" y="430" width="{W}" height="320" fill="url(#court)"/><path d="M0 430 L{W} 430" stroke="{CYAN}" stroke-opacity="0.6" stroke-width="4"/>
<g fill="none" stroke="{CREAM}" stroke-opacity="0.3" stroke-width="5"><ellipse cx="750" cy="590" rx="260" ry="90"/><path d="M750 430 L750 750"/><path d="M0 470 Q380 590 0 720 M1500 470 Q1120 590 1500 720"/></g>
{''.join(f'<circle cx="{random.uniform(0,W):.0f}" cy="{random.uniform(0,230):.0f}" r="{random.choice([1,1.5,2.5])}" fill="#fff" fill-opacity="0.5"/>' for _ in range(60))}'''
write(P+'common/video/bg.png.svg', svg(W,H,b,d))
# ---- maker's mark on the loading bar: a small "V" badge with a ball arc
d=lg('v',[(0,CYAN),(1,'#0b6f8c')])
b=f'''<rect x="2" y="2" width="116" height="52" rx="12" fill="#0d1824" stroke="{CREAM}" stroke-width="3"/>
<path d="M14 14 L28 42 L42 14" fill="none" stroke="url(#v)" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>
<text x="52" y="37" font-family="DejaVu Sans" font-weight="bold" font-size="20" fill="{CREAM}">varko</text>
<circle cx="103" cy="12" r="5" fill="{ORANGE}"/>'''
write(P+'varko.png.svg', svg(120,56,b,d))
# ---- tutorial hands: a finger pointing up, its tip at the top centre (the hand's touch point), a
# fist below it and a long sleeve down to the bottom: the game scales the picture so that its height
# is the window's diagonal and the arm always reaches past the edge of the screen
def hand(pressed):
    d=lg('sk',[(0,'#ffe2c6'),(1,'#f0b98e')],0,0,1,0)+lg('sl',[(0,'#1b4e8a'),(0.5,'#2a6fbf'),(1,'#1b4e8a')],0,0,1,0)
    tip = ('<ellipse cx="40" cy="12" rx="15" ry="10" fill="#ff9d8a" fill-opacity="0.55"/>'
           f'<path d="M6 34 Q8 8 22 0 M74 34 Q72 8 58 0" fill="none" stroke="{CYAN}" stroke-width="5" stroke-linecap="round"/>'
           f'<path d="M0 52 Q2 18 12 4 M80 52 Q78 18 68 4" fill="none" stroke="{CYAN}" stroke-opacity="0.5" stroke-width="3" stroke-linecap="round"/>') if pressed else ''
    b=f'''<rect x="14" y="268" width="52" height="732" fill="url(#sl)"/>
<path d="M22 268 L22 1000 M58 268 L58 1000" stroke="#133a66" stroke-width="2"/>
<rect x="10" y="246" width="60" height="30" rx="6" fill="{CYAN}" stroke="#0b6f8c" stroke-width="3"/>
<path d="M30 2 Q40 -3 50 2 Q53 6 53 16 L53 118 L27 118 L27 16 Q27 6 30 2 Z" fill="url(#sk)" stroke="#7a4a2a" stroke-width="3" stroke-linejoin="round"/>
<path d="M33 8 Q40 4 47 8 L47 22 Q40 26 33 22 Z" fill="#fff3ea" stroke="#c98a5a" stroke-width="1.5"/>
<path d="M31 70 L49 70" stroke="#c98a5a" stroke-width="2"/>
<path d="M14 112 Q14 96 30 96 L62 98 Q74 100 74 116 L74 214 Q74 248 40 250 Q16 250 14 222 Z" fill="url(#sk)" stroke="#7a4a2a" stroke-width="3" stroke-linejoin="round"/>
<path d="M52 98 Q66 100 66 112 M54 130 Q70 130 72 142 M54 162 Q70 162 72 174 M54 194 Q68 194 70 204" fill="none" stroke="#c98a5a" stroke-width="2.5"/>
<path d="M16 150 Q4 150 4 170 Q4 200 28 204 L40 198 Q40 180 30 172 Z" fill="url(#sk)" stroke="#7a4a2a" stroke-width="3" stroke-linejoin="round"/>
{tip}'''
    return svg(80,1000,b,d)
write(P+'common/tutorial/tutorial_hand.png.svg', hand(False))
write(P+'common/tutorial/tutorial_hand2.png.svg', hand(True))
