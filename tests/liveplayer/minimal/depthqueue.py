# A minimal ActionScript 3 movie for the player's handling of one depth in one frame.
# python3 depthqueue.py T.abc out.swf [VARIANT]; T.abc is T.as compiled by build/install/asc.jar:
#   java -jar asc.jar -AS3 -import builtin.abc -import flashglobal.abc T.as
# Frame 0 places sprite A (named) at depth 3 and C at depth 7; frame 4 changes depth 3 and its
# script (T.frame4) traces whether the named sprite B is there:
#   default   RemoveObject2 3, PlaceObject2 B at 3, PlaceObject2 move at 3 (what the engine writes
#             for a slide movie holder that takes a depth over)
#   nomove    RemoveObject2 3, PlaceObject2 B at 3
#   noremove  PlaceObject2 B at 4, PlaceObject2 move at 4
#   plain     PlaceObject2 B at 4
import struct,sys
abc=open(sys.argv[1],'rb').read(); out=sys.argv[2]
def tag(c,body):
    if len(body)<63: return struct.pack('<H',(c<<6)|len(body))+body
    return struct.pack('<HI',(c<<6)|63,len(body))+body
def place(depth,cid,name):
    flags=0x02|0x04|(0x20 if name else 0)
    b=bytes([flags])+struct.pack('<HH',depth,cid)+b'\x00'  # matrix: no scale/rotate, 0-bit translate
    if name: b+=name.encode()+b'\0'
    return tag(26,b)
def move(depth):
    return tag(26,bytes([0x05])+struct.pack('<H',depth)+b'\x00')
def remove(depth): return tag(28,struct.pack('<H',depth))
show=tag(1,b'')
# a small red square shape for each sprite, so it is a real display object
def shape(cid,col):
    # DefineShape: id, rect, fillstyles 1 solid, linestyles 0, records: simple square
    import io
    bits=[]
    def ub(v,n): bits.extend((v>>(n-1-i))&1 for i in range(n))
    def sb(v,n): ub(v&((1<<n)-1),n)
    def flush():
        while len(bits)%8: bits.append(0)
        r=bytes(int(''.join(map(str,bits[i:i+8])),2) for i in range(0,len(bits),8)); bits.clear(); return r
    ub(12,5); sb(0,12); sb(2000,12); sb(0,12); sb(2000,12); rect=flush()
    fills=bytes([1,0x00])+bytes(col)
    lines=bytes([0])
    ub(1,4); ub(0,4)  # numfill bits 1, numline 0
    # style change: moveto + fill0
    ub(0,1); ub(0,1); ub(0,1); ub(0,1); ub(1,1); ub(1,1)  # flags: newstyles0 line0 fill1 fill0=1 move=1
    ub(1,5); sb(0,1); sb(0,1)
    ub(1,1)  # fill0 index
    for dx,dy in ((2000,0),(0,2000),(-2000,0),(0,-2000)):
        ub(1,1); ub(1,1); ub(13-2,4); 
        if dx and dy: pass
        ub(0,1)
        if dx: ub(0,1); sb(dx,13)
        else: ub(1,1); sb(dy,13)
    ub(0,6)
    recs=flush()
    return tag(2,struct.pack('<H',cid)+rect+fills+lines+recs)
def sprite(cid,shapeid):
    body=struct.pack('<HH',cid,1)+place(1,shapeid,None)+show+tag(0,b'')
    return tag(39,body)
t=b''
t+=tag(69,bytes([0x08,0,0,0]))
t+=tag(82,struct.pack('<I',1)+b'\0'+abc)
t+=tag(76,struct.pack('<H',1)+struct.pack('<H',0)+b'T\0')
t+=tag(9,bytes([255,255,255]))
t+=shape(1,(255,0,0))+shape(2,(0,0,255))+sprite(10,1)+sprite(11,2)+sprite(12,1)
t+=place(3,10,'A')+place(7,12,'C')+move(7)+show        # frame index 0
t+=show                                               # 1
t+=show                                               # 2
t+=show                                               # 3
V=sys.argv[3] if len(sys.argv)>3 else ''
if V=='nomove': t+=remove(3)+place(3,11,'B')+show
elif V=='noremove': t+=place(4,11,'B')+move(4)+show
elif V=='plain': t+=place(4,11,'B')+show
else: t+=remove(3)+place(3,11,'B')+move(3)+show
t+=show+tag(0,b'')
rect=bytes([0x78,0x00,0x05,0x5f,0x00,0x00,0x0f,0xa0,0x00])  # 0..11000 x 0..8000 twips
body=rect+struct.pack('<HH',15<<8,6)+t
open(out,'wb').write(b'FWS'+bytes([9])+struct.pack('<I',8+len(body))+body)
