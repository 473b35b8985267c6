package{
import flash.display.MovieClip;
public dynamic class T extends MovieClip{
public var A;
public var B;
public var C;
public function T(){
super();
addFrameScript(4,frame4);
}
public function frame4():void{
trace("MIN f4 n="+numChildren+" byname="+getChildByName("B")+" var="+B);
stop();
}
}
}
