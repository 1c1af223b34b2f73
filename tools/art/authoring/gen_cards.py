import sys, math, random; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from common import *
I='sheets/menu_items/'; C='sheets/menu_challenges/'
BALLG=rg('ball',[(0,'#ffb366'),(0.45,'#f07a1f'),(1,'#b5460c')],0.38,0.34,0.72)
def ball(x,y,r):
    return (f'<g transform="translate({x} {y})"><circle r="{r}" fill="url(#ball)"/><g fill="none" stroke="#3a1a08" stroke-width="{max(1.2,r/14):.1f}">'
            f'<circle r="{r}"/><path d="M0 {-r} L0 {r} M{-r} 0 L{r} 0"/><path d="M{-0.62*r:.1f} {-0.78*r:.1f} C{-0.25*r:.1f} {-0.35*r:.1f} {-0.25*r:.1f} {0.35*r:.1f} {-0.62*r:.1f} {0.78*r:.1f}"/>'
            f'<path d="M{0.62*r:.1f} {-0.78*r:.1f} C{0.25*r:.1f} {-0.35*r:.1f} {0.25*r:.1f} {0.35*r:.1f} {0.62*r:.1f} {0.78*r:.1f}"/></g></g>')
def hoop(x,y,s=1):
    return (f'<g transform="translate({x} {y}) scale({s})"><rect x="-6" y="-70" width="60" height="44" rx="3" fill="#e8f4fb" fill-opacity="0.85" stroke="#fff" stroke-width="3"/>'
            f'<rect x="14" y="-50" width="20" height="16" fill="none" stroke="#e0442a" stroke-width="3"/>'
            f'<path d="M10 -24 L56 -24" stroke="#ff5a1a" stroke-width="5" stroke-linecap="round"/><path d="M14 -22 L20 6 L46 6 L52 -22 M20 6 L33 -22 L46 6" fill="none" stroke="#fff" stroke-width="2.2"/></g>')
def scene(kind,w,h,seed=1):
    random.seed(seed)
    if kind=='classic':
        d=lg('sky',[(0,'#7cc8ee'),(1,'#cfeefa')])
        b=f'<rect width="{w}" height="{h}" fill="url(#sky)"/>'
        b+=''.join(f'<rect x="{x}" y="{h*0.62-hh}" width="{bw}" height="{hh+10}" fill="{c}"/>' for x,bw,hh,c in [(-10,60,110,'#7d9db8'),(40,50,150,'#6a8aa6'),(85,70,90,'#8aa8c0'),(150,55,170,'#6a8aa6'),(200,80,120,'#7d9db8')] if x<w)
        b+=f'<ellipse cx="{w*0.3}" cy="{h*0.16}" rx="{w*0.18}" ry="{h*0.04}" fill="#fff"/><ellipse cx="{w*0.75}" cy="{h*0.24}" rx="{w*0.14}" ry="{h*0.03}" fill="#fff"/>'
        b+=f'<rect y="{h*0.62}" width="{w}" height="{h*0.38}" fill="#c8874a"/><path d="M0 {h*0.62} L{w} {h*0.62}" stroke="#fff" stroke-width="4"/><path d="M{w*0.5} {h*0.62} L{w*0.5} {h}" stroke="#fff" stroke-opacity="0.6" stroke-width="3"/>'
    elif kind=='street':
        d=lg('sky',[(0,'#0b0f24'),(1,'#2a2350')])
        b=f'<rect width="{w}" height="{h}" fill="url(#sky)"/>'
        b+=''.join(f'<rect x="{x}" y="{y}" width="{w*0.2}" height="{h*0.06}" fill="#5a2a26"/>' for x in range(-20,int(w),int(w*0.22)) for y in [h*0.2+i*h*0.07 for i in range(7)])
        b+=f'<rect x="{w*0.12}" y="{h*0.1}" width="{w*0.5}" height="{h*0.1}" rx="8" fill="none" stroke="#ff4fd8" stroke-width="5"/><rect x="{w*0.55}" y="{h*0.3}" width="{w*0.3}" height="{h*0.08}" rx="6" fill="none" stroke="#3ff0ff" stroke-width="4"/>'
        b+=f'<rect x="{w*0.6}" y="{h*0.42}" width="{w*0.12}" height="{h*0.1}" fill="#ffd36a"/><rect y="{h*0.66}" width="{w}" height="{h*0.34}" fill="#3a3f4a"/><path d="M0 {h*0.66} L{w} {h*0.66}" stroke="#ffd36a" stroke-width="3"/>'
    elif kind=='jupiter':
        d=lg('sky',[(0,'#05040f'),(1,'#1b1240')])+rg('jup',[(0,'#f3d3a6'),(0.6,'#c98a5a'),(1,'#6a3a22')],0.4,0.35,0.7)
        b=f'<rect width="{w}" height="{h}" fill="url(#sky)"/>'+''.join(f'<circle cx="{random.uniform(0,w):.0f}" cy="{random.uniform(0,h*0.7):.0f}" r="{random.choice([1,1.2,1.8])}" fill="#fff"/>' for _ in range(40))
        b+=f'<g><circle cx="{w*0.7}" cy="{h*0.32}" r="{w*0.34}" fill="url(#jup)"/>'+''.join(f'<path d="M{w*0.36} {h*0.32+dy} Q{w*0.7} {h*0.32+dy+8} {w*1.04} {h*0.32+dy}" stroke="#8a4a2a" stroke-opacity="0.45" stroke-width="{sw}" fill="none"/>' for dy,sw in [(-40,5),(-12,8),(16,4),(40,7)])+f'<ellipse cx="{w*0.78}" cy="{h*0.36}" rx="16" ry="9" fill="#b0503a"/></g>'
        b+=f'<rect y="{h*0.68}" width="{w}" height="{h*0.32}" fill="#3b3f66"/><path d="M0 {h*0.68} L{w} {h*0.68}" stroke="{CYAN}" stroke-width="3"/>'
    else:  # storm
        d=lg('sky',[(0,'#1d2630'),(1,'#4a5866')])
        b=f'<rect width="{w}" height="{h}" fill="url(#sky)"/>'
        b+=''.join(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#5d6b78"/>' for cx,cy,rx,ry in [(w*0.2,h*0.1,w*0.35,h*0.09),(w*0.7,h*0.14,w*0.4,h*0.1),(w*0.45,h*0.2,w*0.3,h*0.07)])
        b+=f'<path d="M{w*0.55} {h*0.22} L{w*0.46} {h*0.38} L{w*0.54} {h*0.38} L{w*0.42} {h*0.56}" fill="none" stroke="#fff6a0" stroke-width="5" stroke-linejoin="round"/>'
        b+=''.join(f'<path d="M{x} {y} l-6 16" stroke="#bcd6ea" stroke-opacity="0.6" stroke-width="2"/>' for x,y in [(random.uniform(0,w),random.uniform(h*0.25,h*0.65)) for _ in range(40)])
        b+=f'<rect y="{h*0.68}" width="{w}" height="{h*0.32}" fill="#2b4a3a"/><path d="M0 {h*0.68} L{w} {h*0.68}" stroke="#e8eef2" stroke-width="3"/>'
    return d,b
def frame(w,h,c=CYAN):
    return f'<rect x="2" y="2" width="{w-4}" height="{h-4}" rx="10" fill="none" stroke="{c}" stroke-width="4"/>'
def badge(x,y,content,fill):
    return f'<g transform="translate({x} {y})"><circle r="30" fill="{fill}" stroke="{CREAM}" stroke-width="4"/>{content}</g>'
ROBOT='<rect x="-18" y="-15" width="36" height="30" rx="7" fill="#c9d4de"/><circle cx="-8" cy="-2" r="5" fill="#0b6f8c"/><circle cx="8" cy="-2" r="5" fill="#0b6f8c"/><path d="M0 -15 L0 -22" stroke="#c9d4de" stroke-width="3"/>'
def field_card(name,kind,w=280,h=396,extra='',seed=1):
    d,b=scene(kind,w,h,seed)
    b+=hoop(w*0.12,h*0.48,1.0)+ball(w*0.62,h*0.45,20)+extra
    b+=f'<rect y="{h*0.8}" width="{w}" height="{h*0.2}" fill="#000" fill-opacity="0.35"/>'+frame(w,h)
    write(I+name+'.svg', svg(w,h,b,d+BALLG))
field_card('fld_classic','classic')
field_card('fld_street','street')
field_card('fld_jupiter','jupiter')
field_card('fld_storm','storm')
field_card('fld_jupiter_ia','jupiter',extra=badge(230,50,ROBOT,'#3b2a7a'))
field_card('fld_storm_ia','storm',extra=badge(230,50,ROBOT,'#3b2a7a'))
field_card('fld_mp_classic','classic',extra=badge(230,50,outlined(0,9,'VS',24,CREAM,sw=5,shadow=False),'#e0446a'))
# challenges: 220 x 310
W,H=220,310
def ch_card(name,kind,extra,seed=2,c=CYAN):
    d,b=scene(kind,W,H,seed)
    b+=extra+f'<rect y="{H*0.8}" width="{W}" height="{H*0.2}" fill="#000" fill-opacity="0.35"/>'+frame(W,H,c)
    write(C+name+'.svg', svg(W,H,b,d+BALLG))
met=''.join(f'<g transform="translate({x} {y}) rotate(-35)"><path d="M0 0 L70 -6 L70 6 Z" fill="#ffb347" fill-opacity="0.7"/><circle r="{r}" fill="#7a5a44" stroke="#3a2a20" stroke-width="2"/></g>' for x,y,r in [(60,80,16),(150,130,12),(90,190,14)])
ch_card('fld_ch_meteors','jupiter',met+hoop(20,150,0.8))
wall=''.join(f'<rect x="{40+i*50}" y="{90+j*34}" width="46" height="30" rx="3" fill="#b9c6d3" stroke="#5b6b7b" stroke-width="2"/>' for i in range(3) for j in range(4))
ch_card('fld_level_00','classic',wall+f'<g transform="translate(160 60)"><circle r="26" fill="#2a3a4a" stroke="{CREAM}" stroke-width="3"/>{text(0,8,"10",22,CREAM)}</g>')
weird=ball(70,120,26)+'<g transform="translate(150 110) rotate(-30)"><ellipse rx="32" ry="20" fill="#8a4a22" stroke="#3a1a08" stroke-width="2"/><path d="M-12 0 L12 0 M-8 -4 L-8 4 M0 -4 L0 4 M8 -4 L8 4" stroke="#fff" stroke-width="2"/></g><path d="M40 200 Q110 240 180 190 Q110 220 40 200 Z" fill="#ffd84a" stroke="#8a6a10" stroke-width="2"/><g transform="translate(110 170) rotate(-20)"><path d="M-50 0 L40 -4 L50 0 L40 4 Z" fill="#d8dde3" stroke="#5b6b7b" stroke-width="1.5"/><rect x="-62" y="-3" width="14" height="6" fill="#8a4a22"/><rect x="-50" y="-9" width="4" height="18" fill="#c9a030"/></g>'
ch_card('fld_weirdBalls','street',weird)
mot=hoop(70,170,1.1)+''.join(f'<path d="M{x} {y} l0 {dy}" stroke="{CREAM}" stroke-width="6" stroke-linecap="round" marker-end=""/>' for x,y,dy in [(170,90,40),(170,210,-40)])+f'<path d="M160 120 L170 134 L180 120 M160 180 L170 166 L180 180" fill="none" stroke="{CREAM}" stroke-width="6" stroke-linecap="round"/>'
ch_card('fld_hoopInMotion','jupiter',mot)
clean=hoop(70,170,1.3)+ball(118,150,18)+''.join(f'<path d="M{x} {y} l{dx} {dy}" stroke="#fff6a0" stroke-width="4" stroke-linecap="round"/>' for x,y,dx,dy in [(160,100,14,-14),(170,130,20,0),(160,160,14,14)])
ch_card('fld_cleanShot','classic',clean)
hand=f'<g transform="translate(120 190) rotate(-15)"><path d="M-14 40 L-14 -20 Q-14 -32 -4 -32 Q6 -32 6 -20 L6 0 Q16 -6 22 2 Q32 -2 36 8 Q46 6 46 18 L46 40 Q46 62 20 66 L4 66 Q-20 62 -14 40 Z" fill="#f5d6b5" stroke="#6b4a36" stroke-width="3"/></g>'
ch_card('fld_level_tutorial','classic',hoop(30,140,0.9)+f'<path d="M60 200 Q110 60 160 110" fill="none" stroke="{CREAM}" stroke-width="4" stroke-dasharray="8 8"/>'+hand)
random.seed(7)
kinds=['classic','street','storm','jupiter']
for n in range(1,11):
    k=kinds[(n-1)%4]
    obs=''
    for i in range(1+n//3):
        x=random.uniform(70,170); y=random.uniform(80,200)
        t=random.choice(['wall','bomb','spring','portal'])
        if t=='wall': obs+=f'<rect x="{x-7}" y="{y-35}" width="14" height="70" rx="3" fill="#d8dde3" stroke="#5b6b7b" stroke-width="2"/><path d="M{x-7} {y-20} L{x+7} {y-30} M{x-7} {y} L{x+7} {y-10} M{x-7} {y+20} L{x+7} {y+10}" stroke="#ffc83a" stroke-width="4"/>'
        elif t=='bomb': obs+=f'<circle cx="{x}" cy="{y}" r="14" fill="#1d242c"/><path d="M{x+8} {y-10} q6 -8 12 -4" stroke="#c9a030" stroke-width="2" fill="none"/><circle cx="{x+20}" cy="{y-14}" r="3" fill="#ffd84a"/>'
        elif t=='spring': obs+=f'<path d="M{x-16} {y} l6 -6 l6 6 l6 -6 l6 6 l6 -6" stroke="#d8dde3" stroke-width="3" fill="none"/><rect x="{x-18}" y="{y}" width="36" height="6" fill="#e0442a"/>'
        else: obs+=f'<circle cx="{x}" cy="{y}" r="16" fill="#5a3ad8" stroke="#bfa8ff" stroke-width="3"/><circle cx="{x}" cy="{y}" r="7" fill="#dff"/>'
    num=f'<g transform="translate(182 44)"><circle r="28" fill="#0d2233" fill-opacity="0.85" stroke="{CREAM}" stroke-width="3"/>{outlined(0,11,str(n),30 if n<10 else 26,CREAM,sw=5,shadow=False)}</g>'
    ch_card(f'fld_level_{n:02d}',k,hoop(16,150,0.8)+obs+num,seed=n+10)
