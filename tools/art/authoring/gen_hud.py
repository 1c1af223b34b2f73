import sys; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from common import *
G='sheets/gameplay/'
# clock face
d=lg('f',[(0,'#1c344a'),(1,'#0a1520')])+lg('g',[(0,'#ffffff',0.22),(1,'#ffffff',0)])
b=f'''<rect x="2" y="2" width="186" height="60" rx="30" fill="url(#f)" fill-opacity="0.9" stroke="{CYAN}" stroke-width="3"/>
<rect x="7" y="7" width="176" height="50" rx="25" fill="none" stroke="{CREAM}" stroke-opacity="0.35" stroke-width="1.2"/>
<path d="M12 30 A23 23 0 0 1 35 7 L155 7 A23 23 0 0 1 178 30 Z" fill="url(#g)"/>
<g stroke="{CREAM}" stroke-width="3" fill="none" stroke-linecap="round"><circle cx="30" cy="35" r="12"/><path d="M30 35 L30 27 M30 35 L36 38"/></g>
<rect x="26" y="16" width="8" height="5" rx="1.5" fill="{CREAM}"/>
<circle cx="163" cy="32" r="4" fill="{CYAN}"/>'''
write(G+'timer.svg', svg(190,64,b,d))
# banners
def banner(name, words, c1, c2, icon=''):
    d=lg('r',[(0,c1),(1,c2)])+lg('t',[(0,'#ffffff'),(0.6,CREAM),(1,'#ffd27a')])
    b=f'''<path d="M30 42 L540 18 L528 142 L18 160 Z" fill="#000" fill-opacity="0.35" transform="translate(4,6)"/>
<path d="M30 42 L540 18 L528 142 L18 160 Z" fill="url(#r)" stroke="{CREAM}" stroke-width="6" stroke-linejoin="round"/>
<path d="M40 52 L528 30 L526 48 L38 70 Z" fill="#fff" fill-opacity="0.18"/>
{icon}
<g transform="rotate(-2.6 280 100)">{outlined(292,122,words,74,'url(#t)',stroke='#2a0f05',sw=12,italic=True)}</g>'''
    write(G+name, svg(560,170,b,d))
clock='<g transform="translate(66 92)"><circle r="30" fill="#2a0f05"/><circle r="24" fill="#fff6e0"/><path d="M0 0 L0 -16 M0 0 L12 6" stroke="#2a0f05" stroke-width="5" stroke-linecap="round"/></g>'
banner('time_up.svg','TIME UP!','#ff6b3d','#c2261c')
banner('feedback_win.svg','YOU WIN!','#27c28a','#0f7a63')
banner('feedback_lose.svg','YOU LOSE','#8a97a8','#3d4a5c')
# fix time_up: shift words right and add clock
import re
# countdown circle
d=rg('c',[(0,'#24496a'),(0.75,'#12263a'),(1,'#0a1520')])
b=f'''<circle cx="110" cy="110" r="106" fill="url(#c)"/>
<circle cx="110" cy="110" r="104" fill="none" stroke="{CYAN}" stroke-width="5"/>
<circle cx="110" cy="110" r="95" fill="none" stroke="{CREAM}" stroke-opacity="0.45" stroke-width="1.5"/>
<ellipse cx="110" cy="58" rx="70" ry="34" fill="#fff" fill-opacity="0.07"/>'''
write(G+'bg_circle.svg', svg(220,220,b,d))
# airscrew: spinning ring of blades
import math
blades=''
for i in range(12):
    a=i*30
    col = CYAN if i%2==0 else CREAM
    blades+=f'<path d="M130 8 C150 10 162 18 168 30 L150 36 C146 26 140 20 130 18 Z" fill="{col}" fill-opacity="0.8" transform="rotate({a} 130 130)"/>'
dots=''.join(f'<circle cx="{130+121*math.cos(math.radians(i*30+15)):.1f}" cy="{130+121*math.sin(math.radians(i*30+15)):.1f}" r="2.5" fill="{CREAM}" fill-opacity="0.9"/>' for i in range(12))
b=f'''<circle cx="130" cy="130" r="114" fill="none" stroke="{CYAN}" stroke-opacity="0.35" stroke-width="8" stroke-dasharray="18 12"/>
{blades}{dots}'''
write(G+'airscrew.svg', svg(260,260,b))
# countdown digits
d=lg('t',[(0,'#ffffff'),(0.55,CREAM),(1,'#ffc65a')])
for n,s in [(3,'3'),(2,'2'),(1,'1')]:
    b=outlined(65,150,s,160,'url(#t)',stroke='#0b2233',sw=14)
    write(G+f'cdt0{n}.svg', svg(130,170,b,d))
d=lg('t',[(0,'#fff4b0'),(0.5,'#ffb02e'),(1,'#f0651c')])
write(G+'cdt00.svg', svg(190,130,outlined(95,108,'GO!',92,'url(#t)',stroke='#2a0f05',sw=12,italic=True),d))
# multiplier badges
def burst(cx,cy,r1,r2,n,fill,op=1.0):
    pts=[]
    for i in range(2*n):
        r=r1 if i%2==0 else r2
        a=math.pi*i/n - math.pi/2
        pts.append(f'{cx+r*math.cos(a):.1f},{cy+r*math.sin(a):.1f}')
    return f'<polygon points="{" ".join(pts)}" fill="{fill}" fill-opacity="{op}" stroke="#fff" stroke-width="3" stroke-linejoin="round"/>'
for name,c1,c2,bc,w in [('multx2',"#fff4b0","#ff8a2a","#ffcf3d",140),('multx3',"#ffe0f0","#ff3d6e","#ff7a2a",150)]:
    d=lg('t',[(0,c1),(1,c2)])+rg('b',[(0,'#fff6c8'),(1,bc)])
    b=burst(w/2,55,52,36,12,'url(#b)')+outlined(w/2+2,80,'x'+name[-1],64,'url(#t)',stroke='#3a0a12',sw=10,italic=True,shadow=False)
    write(G+name+'.svg', svg(w,110,b,d))
# scoreboard pieces
d=lg('f',[(0,'#1d3850'),(1,'#0b1723')])+lg('g',[(0,'#fff',0.2),(1,'#fff',0)])
b=f'''<rect x="1.5" y="1.5" width="217" height="59" rx="14" fill="url(#f)" fill-opacity="0.88" stroke="{CYAN}" stroke-width="3"/>
<rect x="6" y="5" width="208" height="22" rx="10" fill="url(#g)"/>
<rect x="40" y="50" width="160" height="3" rx="1.5" fill="{CREAM}" fill-opacity="0.55"/>'''
write(G+'score.svg', svg(220,62,b,d))
d=rg('c',[(0,'#2b5676'),(1,'#0c1a28')])
b=f'''<circle cx="38" cy="38" r="35" fill="url(#c)"/><circle cx="38" cy="38" r="34" fill="none" stroke="{CYAN}" stroke-width="4"/>'''
write(G+'player_avatar.svg', svg(76,76,b,d))
d=lg('f',[(0,'#0e1c2a'),(1,'#16293a')])
b=f'''<path d="M1 1 L239 1 L239 30 Q239 43 226 43 L14 43 Q1 43 1 30 Z" fill="url(#f)" fill-opacity="0.9"/>
<path d="M10 40 L230 40" stroke="{CREAM}" stroke-opacity="0.7" stroke-width="2.5" stroke-linecap="round"/>'''
write(G+'player_name.svg', svg(240,44,b,d))
# unknown player
d=lg('f',[(0,'#4d6175'),(1,'#243341')])
b=f'''<rect width="128" height="128" fill="url(#f)"/>
<circle cx="64" cy="52" r="24" fill="#8ea2b5" fill-opacity="0.55"/><path d="M18 128 C22 92 44 82 64 82 C84 82 106 92 110 128 Z" fill="#8ea2b5" fill-opacity="0.55"/>
{outlined(64,84,'?',72,CREAM,stroke='#1b2733',sw=8,shadow=False)}'''
write(G+'undefined.svg', svg(128,128,b,d))
# hud buttons
d=rg('c',[(0,'#27506f'),(1,'#0c1926')])
b=f'''<circle cx="32" cy="32" r="29" fill="url(#c)" fill-opacity="0.92" stroke="{CYAN}" stroke-width="3.5"/>
<rect x="21" y="19" width="8" height="26" rx="2.5" fill="{CREAM}"/><rect x="35" y="19" width="8" height="26" rx="2.5" fill="{CREAM}"/>'''
write(G+'pause.svg', svg(64,64,b,d))
d=rg('c',[(0,'#27506f'),(1,'#0c1926')])+lg('gold',[(0,'#fff2a8'),(0.5,'#ffc83a'),(1,'#c98a10')])
cup='''<path d="M21 17 L43 17 L42 29 Q40 38 32 39 Q24 38 22 29 Z" fill="url(#gold)" stroke="#6b4a06" stroke-width="1.5"/>
<path d="M21 20 Q13 20 15 27 Q17 31 23 31 M43 20 Q51 20 49 27 Q47 31 41 31" fill="none" stroke="#ffc83a" stroke-width="2.5"/>
<rect x="29" y="38" width="6" height="6" fill="#c98a10"/><rect x="23" y="44" width="18" height="5" rx="1.5" fill="url(#gold)" stroke="#6b4a06" stroke-width="1"/>'''
b=f'''<circle cx="32" cy="32" r="29" fill="url(#c)" fill-opacity="0.92" stroke="{CYAN}" stroke-width="3.5"/>{cup}'''
write(G+'cup_icon.svg', svg(64,64,b,d))
# live ranking table
H=340; W=300; L=0.85*H; rh=L/11; top=H-(20+L-rh)
rows=''.join(f'<rect x="{(W-0.9*W)/2:.1f}" y="{top+i*rh:.2f}" width="{0.9*W:.1f}" height="{rh:.2f}" fill="#fff" fill-opacity="0.06"/>' for i in range(0,10,2))
d=lg('f',[(0,'#16293a'),(1,'#0a141e')])+lg('h',[(0,'#1fb8d8'),(1,'#0e7d99')])
b=f'''<rect x="1.5" y="1.5" width="297" height="337" rx="14" fill="url(#f)" fill-opacity="0.92" stroke="{CYAN}" stroke-width="3"/>
<path d="M3 16 Q3 3 16 3 L284 3 Q297 3 297 16 L297 50 L3 50 Z" fill="url(#h)" fill-opacity="0.85"/>
<path d="M14 50 L286 50" stroke="{CREAM}" stroke-width="2" stroke-opacity="0.8"/>
{rows}'''
write(G+'table_score_4.svg', svg(W,H,b,d))
write(G+'white.svg', svg(4,4,'<rect width="4" height="4" fill="#fff"/>'))
# results frames (nine-slice, default thirds: 20 pt corners)
write(G+'rsl_rect.svg', svg(60,60,f'<rect x="1" y="1" width="58" height="58" rx="7" fill="#0b1722" fill-opacity="0.6" stroke="#a9c4d6" stroke-opacity="0.55" stroke-width="1.5"/>'))
br=lambda x,y,sx,sy: f'<path d="M{x} {y+sy*15} L{x} {y} L{x+sx*15} {y}" fill="none" stroke="{CYAN}" stroke-width="3.5" stroke-linecap="round"/>'
write(G+'rsl_matrix.svg', svg(60,60,f'<rect x="3" y="3" width="54" height="54" rx="3" fill="none" stroke="{CYAN}" stroke-opacity="0.3" stroke-width="1.2"/>'+br(3,3,1,1)+br(57,3,-1,1)+br(3,57,1,-1)+br(57,57,-1,-1)))
write(G+'rsl_blue.svg', svg(60,60,f'''<rect x="2" y="2" width="56" height="56" rx="8" fill="{CYAN}" fill-opacity="0.12"/>
<rect x="3" y="3" width="54" height="54" rx="7" fill="none" stroke="{CYAN}" stroke-opacity="0.35" stroke-width="5"/>
<rect x="2" y="2" width="56" height="56" rx="8" fill="none" stroke="{CYAN}" stroke-width="2.5"/>'''))
write(G+'rsl_black.svg', svg(60,60,f'''<rect x="1.5" y="1.5" width="57" height="57" rx="6" fill="none" stroke="#04080c" stroke-opacity="0.85" stroke-width="3"/>
<rect x="5.5" y="5.5" width="49" height="49" rx="3" fill="none" stroke="{CREAM}" stroke-opacity="0.4" stroke-width="1.2"/>'''))
b=f'''<path d="M70 4 A71 71 0 0 0 70 146" fill="none" stroke="{CYAN}" stroke-width="6" stroke-linecap="round"/>
<path d="M70 14 A61 61 0 0 0 70 136" fill="none" stroke="{CREAM}" stroke-opacity="0.6" stroke-width="2" stroke-linecap="round" stroke-dasharray="6 5"/>'''
write(G+'rsl_semiCircle.svg', svg(72,150,b))
write(G+'rsl_avLine01.svg', svg(180,8,'<rect x="0" y="2.5" width="180" height="3" rx="1.5" fill="url(#l)"/>', lg('l',[(0,CYAN,0),(1,CYAN,1)],0,0,1,0)))
write(G+'rsl_lineName.svg', svg(420,8,'<rect x="0" y="2" width="420" height="4" rx="2" fill="url(#l)"/>', lg('l',[(0,'#ffffff',1),(0.6,'#ffffff',0.55),(1,'#ffffff',0)],0,0,1,0)))
d=lg('gold',[(0,'#fff6c0'),(0.45,'#ffc83a'),(1,'#b87a08')],0,0,1,1)+lg('base',[(0,'#5a3a22'),(1,'#2e1c10')])
b='''<path d="M28 14 L92 14 L90 50 Q86 84 60 88 Q34 84 30 50 Z" fill="url(#gold)" stroke="#6b4a06" stroke-width="3"/>
<path d="M29 24 Q8 22 10 42 Q12 58 34 62 M91 24 Q112 22 110 42 Q108 58 86 62" fill="none" stroke="#e8a81e" stroke-width="7" stroke-linecap="round"/>
<path d="M29 24 Q8 22 10 42 Q12 58 34 62 M91 24 Q112 22 110 42 Q108 58 86 62" fill="none" stroke="#fff2a8" stroke-width="2" stroke-linecap="round"/>
<path d="M40 20 L46 20 L44 60 Q40 58 38 48 Z" fill="#fff" fill-opacity="0.45"/>
<polygon points="60,30 65,42 78,42 67,50 71,62 60,55 49,62 53,50 42,42 55,42" fill="#fff8dc" stroke="#b87a08" stroke-width="1.5"/>
<rect x="52" y="86" width="16" height="16" fill="#c98a10" stroke="#6b4a06" stroke-width="2"/>
<rect x="34" y="100" width="52" height="12" rx="3" fill="url(#gold)" stroke="#6b4a06" stroke-width="2"/>
<rect x="26" y="112" width="68" height="24" rx="4" fill="url(#base)" stroke="#1a0f08" stroke-width="2"/>
<rect x="44" y="118" width="32" height="10" rx="2" fill="#ffc83a"/>'''
write(G+'rsl_trophy.svg', svg(120,140,b,d))
