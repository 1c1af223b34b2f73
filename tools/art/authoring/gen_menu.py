import sys, math; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from common import *
M='sheets/menu/'; I='sheets/menu_items/'; C='sheets/menu_challenges/'
def court_lines(w,h,op=0.10):
    return (f'<g fill="none" stroke="{CREAM}" stroke-opacity="{op}" stroke-width="3">'
            f'<circle cx="{w*0.78}" cy="{h*1.05}" r="{h*0.9}"/><rect x="{w*0.62}" y="{h*0.45}" width="{w*0.32}" height="{h*0.7}"/>'
            f'<path d="M0 {h*0.82} L{w} {h*0.55}"/></g>')
def card(rel,w,h,c1,c2,glyph,stripes=True):
    d=lg('bg',[(0,c1),(1,c2)],0,0,1,1)+rg('glow',[(0,'#ffffff',0.28),(1,'#ffffff',0)])
    st=''
    if stripes:
        st=''.join(f'<path d="M{x} {h} L{x+h*0.6} 0" stroke="#fff" stroke-opacity="0.04" stroke-width="14"/>' for x in range(-200,int(w),40))
    b=f'''<rect width="{w}" height="{h}" fill="url(#bg)"/>{st}{court_lines(w,h)}
<ellipse cx="{w*0.68}" cy="{h*0.5}" rx="{h*0.75}" ry="{h*0.6}" fill="url(#glow)"/>
<g transform="translate({w*0.68} {h*0.52})">{glyph}</g>
<rect x="0" y="{h-4}" width="{w}" height="4" fill="{CYAN}" fill-opacity="0.8"/>'''
    write(rel, svg(w,h,b,d))
BALL=('<g><circle r="R" fill="url(#ball)"/><g fill="none" stroke="#3a1a08" stroke-width="SW">'
      '<circle r="R"/><path d="M0 -R L0 R M-R 0 L R 0"/><path d="M-0.62R -0.78R C-0.25R -0.35R -0.25R 0.35R -0.62R 0.78R"/>'
      '<path d="M0.62R -0.78R C0.25R -0.35R 0.25R 0.35R 0.62R 0.78R"/></g></g>')
def ball(r, sw=None):
    sw = sw or max(1.5, r/14)
    s=BALL
    import re
    def rep(m):
        v=m.group(1)
        f=float(v) if v else 1.0
        return f'{f*r:.1f}'
    s=re.sub(r'(-?[0-9.]*)R', lambda m: (('-' if m.group(1).startswith('-') else '') + f'{(float(m.group(1).lstrip("-")) if m.group(1).lstrip("-") else 1.0)*r:.1f}'), s)
    return s.replace('SW',f'{sw:.1f}')
BALLGRAD=rg('ball',[(0,'#ffb366'),(0.45,'#f07a1f'),(1,'#b5460c')],0.38,0.34,0.72)
def person(x,y,s,fill=CREAM,op=1):
    return f'<g transform="translate({x} {y}) scale({s})" fill="{fill}" fill-opacity="{op}"><circle cx="0" cy="-38" r="17"/><path d="M-34 22 C-32 -6 -18 -16 0 -16 C18 -16 32 -6 34 22 Z"/></g>'
def gear(r,fill):
    pts=[]
    for i in range(32):
        a=math.pi*2*i/32
        rr = r if (i//2)%2==0 else r*0.78
        pts.append(f'{rr*math.cos(a):.1f},{rr*math.sin(a):.1f}')
    return f'<polygon points="{" ".join(pts)}" fill="{fill}"/><circle r="{r*0.32}" fill="#123"/>'
defs_extra=BALLGRAD
W,H=480,194
glyphs={
 'quickMatch': ('#0e5a7a','#0a1f33', f'<g stroke="{CREAM}" stroke-width="7" stroke-linecap="round" stroke-opacity="0.8"><path d="M-150 -30 L-80 -30 M-170 0 L-90 0 M-150 30 L-80 30"/></g><defs>{BALLGRAD}</defs>'+ball(62)),
 'challengeFriends': ('#136b6b','#0a1f2e', f'<defs>{BALLGRAD}</defs><circle r="70" fill="#0d3b52" stroke="{CYAN}" stroke-width="5"/><g fill="none" stroke="{CYAN}" stroke-width="3" stroke-opacity="0.8"><ellipse rx="30" ry="70"/><path d="M-70 0 L70 0 M-62 -32 L62 -32 M-62 32 L62 32"/></g>'+person(-105,40,0.9)+person(105,40,0.9)),
 'challenge': ('#7a3b0e','#1f140a', f'<defs>{BALLGRAD}</defs><g><circle r="72" fill="#fff1d0"/><circle r="56" fill="#d8332a"/><circle r="40" fill="#fff1d0"/><circle r="24" fill="#d8332a"/></g><g transform="translate(46 -46)">'+ball(28)+'</g>'),
 'multiplayerMatch': ('#3b2a7a','#0f0a24', f'<defs>{BALLGRAD}</defs><g transform="translate(-84 0)"><rect x="-46" y="-44" width="92" height="80" rx="16" fill="#b9c6d3" stroke="#f2f6fa" stroke-width="4"/><rect x="-34" y="-26" width="68" height="30" rx="8" fill="#0d2233"/><circle cx="-16" cy="-11" r="8" fill="{CYAN}"/><circle cx="16" cy="-11" r="8" fill="{CYAN}"/><rect x="-20" y="14" width="40" height="8" rx="3" fill="#5b6b7b"/><path d="M0 -44 L0 -62" stroke="#f2f6fa" stroke-width="5"/><circle cy="-66" r="7" fill="{ORANGE}"/></g>'+outlined(14,18,'VS',46,CREAM,sw=8,shadow=False)+'<g transform="translate(88 0)">'+ball(40)+'</g>'),
 'leaderboards': ('#4a1f6e','#140a24', f'<g><rect x="-100" y="-10" width="64" height="70" fill="#c0c8d4"/><rect x="-32" y="-60" width="64" height="120" fill="#ffc83a"/><rect x="36" y="10" width="64" height="50" fill="#c98a4a"/></g>'+outlined(0,-12,'1',54,'#fff',sw=6,shadow=False)+outlined(-68,38,'2',40,'#fff',sw=6,shadow=False)+outlined(68,50,'3',34,'#fff',sw=6,shadow=False)+'<polygon points="0,-100 8,-82 28,-82 12,-70 18,-50 0,-62 -18,-50 -12,-70 -28,-82 -8,-82" fill="#fff1d0"/>'),
 'archievements': ('#5a1f5e','#1a0a1e', '<g><path d="M-40 -80 L-10 -10 L-40 -10 Z" fill="#d8332a"/><path d="M40 -80 L10 -10 L40 -10 Z" fill="#2a7bd8"/><circle cy="20" r="58" fill="#ffc83a" stroke="#fff1d0" stroke-width="6"/><circle cy="20" r="42" fill="none" stroke="#b87a08" stroke-width="4"/><polygon points="0,-14 10,8 34,8 15,22 22,46 0,32 -22,46 -15,22 -34,8 -10,8" fill="#fff8dc"/></g>'),
 'profile': ('#1f4a7a','#0a1424', f'<rect x="-120" y="-70" width="240" height="140" rx="16" fill="#0d2233" stroke="{CYAN}" stroke-width="5"/><circle cx="-60" cy="0" r="40" fill="#2b5676" stroke="{CREAM}" stroke-width="4"/>'+person(-60,26,0.9)+f'<g fill="{CREAM}" fill-opacity="0.85"><rect x="0" y="-34" width="96" height="14" rx="7"/><rect x="0" y="-6" width="70" height="10" rx="5" fill-opacity="0.5"/><rect x="0" y="14" width="84" height="10" rx="5" fill-opacity="0.5"/><rect x="0" y="34" width="56" height="10" rx="5" fill-opacity="0.5"/></g>'),
 'inviteFriends': ('#1f6e4a','#0a1f14', f'<rect x="-95" y="-62" width="150" height="104" rx="10" fill="{CREAM}"/><path d="M-95 -56 L-20 0 L55 -56" fill="none" stroke="#b8a27a" stroke-width="6"/>'+'<g transform="translate(80 30)"><circle r="40" fill="#27c28a" stroke="#fff" stroke-width="5"/><path d="M-20 0 L20 0 M0 -20 L0 20" stroke="#fff" stroke-width="10" stroke-linecap="round"/></g>'),
 'options': ('#2e3b4a','#0d1218', '<g transform="translate(-40 0)">'+gear(70,'#b9c6d3')+'</g><g transform="translate(70 -36) rotate(10)">'+gear(42,CYAN)+'</g>'),
 'feedback': ('#7a2e4a','#1f0a14', f'<path d="M-110 -70 L110 -70 Q130 -70 130 -50 L130 30 Q130 50 110 50 L-20 50 L-60 90 L-56 50 L-110 50 Q-130 50 -130 30 L-130 -50 Q-130 -70 -110 -70 Z" fill="{CREAM}"/><path d="M0 30 C-50 -6 -44 -50 -16 -48 C-6 -47 0 -40 0 -32 C0 -40 6 -47 16 -48 C44 -50 50 -6 0 30 Z" fill="#e0446a"/>'),
 'moreGames': ('#5e4a1f','#1a140a', ''.join(f'<rect x="{-110+i*78}" y="{-70+j*76}" width="66" height="64" rx="12" fill="{c}" stroke="#fff" stroke-opacity="0.7" stroke-width="3"/>' for (i,j,c) in [(0,0,'#ff8a2a'),(1,0,'#2fd4f0'),(2,0,'#e0446a'),(0,1,'#27c28a'),(1,1,'#ffc83a'),(2,1,'#8a6ae0')])),
 'howToPlay': ('#0e6e7a','#0a1f24', f'<defs>{BALLGRAD}</defs><path d="M-120 60 Q-20 -120 90 -20" fill="none" stroke="{CREAM}" stroke-width="5" stroke-dasharray="10 10"/><g transform="translate(-120 60)">'+ball(24)+'</g><g transform="translate(100 -10)"><rect x="-12" y="-60" width="8" height="70" fill="#d8dde3"/><path d="M-8 0 L40 0" stroke="#ff5a1a" stroke-width="6"/><path d="M-4 0 L4 30 L28 30 L36 0" fill="none" stroke="#fff" stroke-width="3"/></g>'),
}
for name,(c1,c2,g) in glyphs.items():
    card(M+name+'.svg',W,H,c1,c2,g)
# avatar holder, ring, default avatars
d=rg('c',[(0,'#24496a'),(1,'#0a1520')])
write(M+'pVSpBkg.svg', svg(128,128,f'<circle cx="64" cy="64" r="63" fill="url(#c)"/><circle cx="64" cy="64" r="60" fill="none" stroke="{CYAN}" stroke-width="5"/>',d))
write(M+'player_avatar_ring.svg', svg(128,128,f'<circle cx="64" cy="64" r="60.5" fill="none" stroke="{CYAN}" stroke-width="6"/><circle cx="64" cy="64" r="56.5" fill="none" stroke="{CREAM}" stroke-width="2"/><circle cx="64" cy="64" r="63" fill="none" stroke="#08121b" stroke-opacity="0.6" stroke-width="1.5"/>'))
d=lg('bg',[(0,'#2fa7c9'),(1,'#135a78')])
write(M+'avatar.svg', svg(128,128,f'''<rect width="128" height="128" fill="url(#bg)"/>
<circle cx="64" cy="50" r="24" fill="#f1c9a5"/><path d="M40 44 Q42 22 64 22 Q86 22 88 44 Q78 32 64 34 Q50 32 40 44 Z" fill="#3a2416"/>
<path d="M14 128 C18 90 40 78 64 78 C88 78 110 90 114 128 Z" fill="#ff8a2a"/><path d="M44 82 L64 104 L84 82" fill="none" stroke="{CREAM}" stroke-width="6"/>
{text(64,124,'23',20,CREAM)}''',d))
d=lg('bg',[(0,'#4b5a6b'),(1,'#1d2733')])
write(M+'avatarComputer.svg', svg(128,128,f'''<rect width="128" height="128" fill="url(#bg)"/>
<path d="M64 22 L64 8" stroke="#c9d4de" stroke-width="5"/><circle cx="64" cy="8" r="6" fill="{ORANGE}"/>
<rect x="24" y="22" width="80" height="66" rx="14" fill="#c9d4de" stroke="#f2f6fa" stroke-width="3"/>
<rect x="34" y="36" width="60" height="26" rx="8" fill="#0d2233"/><circle cx="50" cy="49" r="7" fill="{CYAN}"/><circle cx="78" cy="49" r="7" fill="{CYAN}"/>
<rect x="46" y="70" width="36" height="7" rx="3" fill="#5b6b7b"/>
<rect x="14" y="44" width="10" height="24" rx="4" fill="#8a98a6"/><rect x="104" y="44" width="10" height="24" rx="4" fill="#8a98a6"/>
<path d="M20 128 C24 100 42 94 64 94 C86 94 104 100 108 128 Z" fill="#8a98a6"/>''',d))
# --- widgets ---
def button(rel,w,h,r,top,bottom,stroke,hl=0.25,inner=None):
    d=lg('f',[(0,top),(1,bottom)])+lg('g',[(0,'#ffffff',hl),(1,'#ffffff',0)])
    inn = f'<rect x="3.5" y="3.5" width="{w-7}" height="{h-7}" rx="{r-2.5}" fill="none" stroke="{inner}" stroke-opacity="0.45" stroke-width="1.2"/>' if inner else ''
    b=f'''<rect x="1.25" y="1.25" width="{w-2.5}" height="{h-2.5}" rx="{r}" fill="url(#f)" stroke="{stroke}" stroke-width="2.5"/>
<path d="M{r+2} 4 L{w-r-2} 4 Q{w-4} 4 {w-4} {r} L{w-4} {h*0.45} L4 {h*0.45} L4 {r} Q4 4 {r+2} 4 Z" fill="url(#g)"/>{inn}'''
    write(I+rel, svg(w,h,b,d))
button('button_metal.svg',120,60,12,'#3a4e62','#16222e','#9fb4c6',0.22,CREAM)
button('button_noted.svg',236,93,14,'#25c3e3','#0b6f8c',CREAM,0.28,'#ffffff')
button('button_disabled.svg',120,60,12,'#5a6068','#3a3f45','#7b828a',0.10)
button('button_highlighted.svg',120,60,12,'#7fe6f7','#1a9cc0','#fff1d0',0.35,'#ffffff')
d=rg('c',[(0,'#2ad0ee'),(1,'#0b6f8c')])
write(I+'icon-play.svg', svg(100,100,f'<circle cx="50" cy="50" r="46" fill="url(#c)" stroke="{CREAM}" stroke-width="5"/><path d="M40 30 L72 50 L40 70 Z" fill="{CREAM}" stroke="{CREAM}" stroke-width="4" stroke-linejoin="round"/>',d))
d=lg('s',[(0,'#ff9a3d'),(1,'#d8501a')])
write(I+'icon-playVideo.svg', svg(100,100,f'''<rect x="4" y="16" width="92" height="68" rx="12" fill="url(#s)" stroke="{CREAM}" stroke-width="5"/>
<g fill="{CREAM}" fill-opacity="0.7">{''.join(f'<rect x="{12+i*16}" y="22" width="8" height="7" rx="1.5"/><rect x="{12+i*16}" y="71" width="8" height="7" rx="1.5"/>' for i in range(5))}</g>
<path d="M41 36 L65 50 L41 64 Z" fill="{CREAM}" stroke="{CREAM}" stroke-width="4" stroke-linejoin="round"/>''',d))
d=lg('on',[(0,'#3fe0f8'),(1,'#0e86a6')])+lg('off',[(0,'#4a5562'),(1,'#272f38')])+rg('k',[(0,'#ffffff'),(1,CREAM_D)],0.4,0.35,0.7)
write(I+'gui_switch_on.svg', svg(110,54,f'<rect x="2" y="2" width="106" height="50" rx="25" fill="url(#on)" stroke="{CREAM}" stroke-width="2.5"/><path d="M24 27 L34 37 L50 18" fill="none" stroke="#fff" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/><circle cx="83" cy="27" r="20" fill="url(#k)" stroke="#0b5d75" stroke-width="2"/>',d))
write(I+'gui_switch_off.svg', svg(110,54,f'<rect x="2" y="2" width="106" height="50" rx="25" fill="url(#off)" stroke="#8a96a3" stroke-width="2.5"/><path d="M68 19 L84 35 M84 19 L68 35" stroke="#aab4c0" stroke-width="5" stroke-linecap="round"/><circle cx="27" cy="27" r="20" fill="url(#k)" stroke="#1d242c" stroke-width="2"/>',d))
write(I+'level_back.svg', svg(80,80,f'<circle cx="40" cy="40" r="38" fill="#0b1723" fill-opacity="0.85"/><circle cx="40" cy="40" r="31" fill="none" stroke="#2a3a4a" stroke-width="9"/>'))
d=lg('r',[(0,CYAN),(1,CREAM)],0,0,1,1)
write(I+'level_front.svg', svg(80,80,f'<circle cx="40" cy="40" r="31" fill="none" stroke="url(#r)" stroke-width="9"/>',d))
# cups of the player levels (opaque pictures)
for name,c1,c2,c3 in [('cup_copper','#ffd1a8','#d07a3a','#7a3a12'),('cup_silver','#ffffff','#b9c6d3','#5b6b7b'),('cup_gold','#fff6c0','#ffc83a','#b87a08')]:
    d=lg('bg',[(0,'#173049'),(1,'#0a1520')])+lg('m',[(0,c1),(0.5,c2),(1,c3)],0,0,1,1)+rg('glow',[(0,c2,0.45),(1,c2,0)])
    b=f'''<rect width="160" height="160" fill="url(#bg)"/><circle cx="80" cy="72" r="70" fill="url(#glow)"/>
<path d="M48 30 L112 30 L110 62 Q106 92 80 96 Q54 92 50 62 Z" fill="url(#m)" stroke="{c3}" stroke-width="3"/>
<path d="M49 38 Q28 36 30 56 Q32 70 52 74 M111 38 Q132 36 130 56 Q128 70 108 74" fill="none" stroke="{c2}" stroke-width="7" stroke-linecap="round"/>
<rect x="72" y="94" width="16" height="16" fill="{c2}" stroke="{c3}" stroke-width="2"/><rect x="52" y="108" width="56" height="18" rx="4" fill="url(#m)" stroke="{c3}" stroke-width="2"/>
<path d="M60 36 L66 36 L64 70 Q60 68 58 58 Z" fill="#fff" fill-opacity="0.5"/>
<rect x="0" y="146" width="160" height="14" fill="{c2}" fill-opacity="0.8"/>'''
    write(C+name+'.jpg.svg', svg(160,160,b,d))
