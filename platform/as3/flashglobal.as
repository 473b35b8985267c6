// Import-only declarations of the flash.* classes for the ActionScript 3 compiler
// ("flashglobal.abc", compiled against builtin.abc): every name the engine's generated scripts
// use, in the player's own class hierarchy and with its constant values (the compiler may write a
// constant's value into the code). Never put into a movie: the player brings the real classes.
package flash.events {
public interface IEventDispatcher {
  function addEventListener(type:String, listener:Function, useCapture:Boolean = false,
                            priority:int = 0, useWeakReference:Boolean = false):void;
  function removeEventListener(type:String, listener:Function, useCapture:Boolean = false):void;
  function dispatchEvent(event:Event):Boolean;
  function hasEventListener(type:String):Boolean;
  function willTrigger(type:String):Boolean;
}

public class EventDispatcher implements IEventDispatcher {
  public function EventDispatcher(target:IEventDispatcher = null) {}
  public native function addEventListener(type:String, listener:Function,
                                          useCapture:Boolean = false, priority:int = 0,
                                          useWeakReference:Boolean = false):void;
  public native function removeEventListener(type:String, listener:Function,
                                             useCapture:Boolean = false):void;
  public native function dispatchEvent(event:Event):Boolean;
  public native function hasEventListener(type:String):Boolean;
  public native function willTrigger(type:String):Boolean;
}

public class Event {
  public static const ACTIVATE:String = "activate";
  public static const ADDED:String = "added";
  public static const ADDED_TO_STAGE:String = "addedToStage";
  public static const CANCEL:String = "cancel";
  public static const CHANGE:String = "change";
  public static const CLOSE:String = "close";
  public static const COMPLETE:String = "complete";
  public static const DEACTIVATE:String = "deactivate";
  public static const ENTER_FRAME:String = "enterFrame";
  public static const EXIT_FRAME:String = "exitFrame";
  public static const FRAME_CONSTRUCTED:String = "frameConstructed";
  public static const INIT:String = "init";
  public static const OPEN:String = "open";
  public static const REMOVED:String = "removed";
  public static const REMOVED_FROM_STAGE:String = "removedFromStage";
  public static const RENDER:String = "render";
  public static const RESIZE:String = "resize";
  public static const SOUND_COMPLETE:String = "soundComplete";
  public static const UNLOAD:String = "unload";
  public function Event(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {}
  public native function get type():String;
  public native function get bubbles():Boolean;
  public native function get cancelable():Boolean;
  public native function get eventPhase():uint;
  public native function get target():Object;
  public native function get currentTarget():Object;
  public native function clone():Event;
  public native function isDefaultPrevented():Boolean;
  public native function preventDefault():void;
  public native function stopImmediatePropagation():void;
  public native function stopPropagation():void;
  public native function toString():String;
}

public class MouseEvent extends Event {
  public static const CLICK:String = "click";
  public static const DOUBLE_CLICK:String = "doubleClick";
  public static const MOUSE_DOWN:String = "mouseDown";
  public static const MOUSE_MOVE:String = "mouseMove";
  public static const MOUSE_OUT:String = "mouseOut";
  public static const MOUSE_OVER:String = "mouseOver";
  public static const MOUSE_UP:String = "mouseUp";
  public static const MOUSE_WHEEL:String = "mouseWheel";
  public static const ROLL_OUT:String = "rollOut";
  public static const ROLL_OVER:String = "rollOver";
  public function MouseEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false,
                             localX:Number = 0, localY:Number = 0,
                             relatedObject:flash.display.InteractiveObject = null,
                             ctrlKey:Boolean = false, altKey:Boolean = false,
                             shiftKey:Boolean = false, buttonDown:Boolean = false,
                             delta:int = 0) {
    super(type, bubbles, cancelable);
  }
  public native function get localX():Number;
  public native function get localY():Number;
  public native function get stageX():Number;
  public native function get stageY():Number;
  public native function get altKey():Boolean;
  public native function get ctrlKey():Boolean;
  public native function get shiftKey():Boolean;
  public native function get buttonDown():Boolean;
  public native function get delta():int;
  public native function get relatedObject():flash.display.InteractiveObject;
  public native function updateAfterEvent():void;
}

public class ProgressEvent extends Event {
  public static const PROGRESS:String = "progress";
  public static const SOCKET_DATA:String = "socketData";
  public function ProgressEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                                bytesLoaded:Number = 0, bytesTotal:Number = 0) {
    super(type, bubbles, cancelable);
  }
  public native function get bytesLoaded():Number;
  public native function get bytesTotal():Number;
}

public class TextEvent extends Event {
  public static const LINK:String = "link";
  public static const TEXT_INPUT:String = "textInput";
  public function TextEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                            text:String = "") {
    super(type, bubbles, cancelable);
  }
  public native function get text():String;
}

public class ErrorEvent extends TextEvent {
  public static const ERROR:String = "error";
  public function ErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                             text:String = "", id:int = 0) {
    super(type, bubbles, cancelable, text);
  }
  public native function get errorID():int;
}

public class IOErrorEvent extends ErrorEvent {
  public static const IO_ERROR:String = "ioError";
  public function IOErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false,
                               text:String = "", id:int = 0) {
    super(type, bubbles, cancelable, text, id);
  }
}
}

package flash.geom {
public class Point {
  public var x:Number;
  public var y:Number;
  public function Point(x:Number = 0, y:Number = 0) {}
  public static native function distance(pt1:Point, pt2:Point):Number;
  public static native function interpolate(pt1:Point, pt2:Point, f:Number):Point;
  public static native function polar(len:Number, angle:Number):Point;
  public native function get length():Number;
  public native function add(v:Point):Point;
  public native function subtract(v:Point):Point;
  public native function clone():Point;
  public native function equals(toCompare:Point):Boolean;
  public native function normalize(thickness:Number):void;
  public native function offset(dx:Number, dy:Number):void;
}

public class Rectangle {
  public var x:Number;
  public var y:Number;
  public var width:Number;
  public var height:Number;
  public function Rectangle(x:Number = 0, y:Number = 0, width:Number = 0, height:Number = 0) {}
  public native function get left():Number;
  public native function get right():Number;
  public native function get top():Number;
  public native function get bottom():Number;
  public native function clone():Rectangle;
  public native function contains(x:Number, y:Number):Boolean;
  public native function containsPoint(point:Point):Boolean;
  public native function containsRect(rect:Rectangle):Boolean;
  public native function intersects(toIntersect:Rectangle):Boolean;
  public native function isEmpty():Boolean;
  public native function offset(dx:Number, dy:Number):void;
  public native function setEmpty():void;
}
}

package flash.net {
public final class URLRequest {
  public function URLRequest(url:String = null) {}
  public native function get url():String;
  public native function set url(value:String):void;
  public native function get method():String;
  public native function set method(value:String):void;
  public native function get data():Object;
  public native function set data(value:Object):void;
  public native function get contentType():String;
  public native function set contentType(value:String):void;
}

public native function navigateToURL(request:URLRequest, window:String = null):void;
}

package flash.system {
public class LoaderContext {
  public var checkPolicyFile:Boolean;
  public function LoaderContext(checkPolicyFile:Boolean = false) {}
}
}

package flash.media {
import flash.events.EventDispatcher;
import flash.net.URLRequest;

public final class SoundTransform {
  public function SoundTransform(vol:Number = 1, panning:Number = 0) {}
  public native function get volume():Number;
  public native function set volume(v:Number):void;
  public native function get pan():Number;
  public native function set pan(p:Number):void;
  public native function get leftToLeft():Number;
  public native function set leftToLeft(v:Number):void;
  public native function get leftToRight():Number;
  public native function set leftToRight(v:Number):void;
  public native function get rightToLeft():Number;
  public native function set rightToLeft(v:Number):void;
  public native function get rightToRight():Number;
  public native function set rightToRight(v:Number):void;
}

public class SoundLoaderContext {
  public var bufferTime:Number;
  public var checkPolicyFile:Boolean;
  public function SoundLoaderContext(bufferTime:Number = 1000, checkPolicyFile:Boolean = false) {}
}

public final class SoundChannel extends EventDispatcher {
  public native function get position():Number;
  public native function get leftPeak():Number;
  public native function get rightPeak():Number;
  public native function get soundTransform():SoundTransform;
  public native function set soundTransform(sndTransform:SoundTransform):void;
  public native function stop():void;
}

public class Sound extends EventDispatcher {
  public function Sound(stream:URLRequest = null, context:SoundLoaderContext = null) {}
  public native function get bytesLoaded():uint;
  public native function get bytesTotal():int;
  public native function get isBuffering():Boolean;
  public native function get length():Number;
  public native function get url():String;
  public native function close():void;
  public native function load(stream:URLRequest, context:SoundLoaderContext = null):void;
  public native function play(startTime:Number = 0, loops:int = 0,
                              sndTransform:SoundTransform = null):SoundChannel;
}

public final class SoundMixer {
  public static native function get bufferTime():int;
  public static native function set bufferTime(bufferTime:int):void;
  public static native function get soundTransform():SoundTransform;
  public static native function set soundTransform(sndTransform:SoundTransform):void;
  public static native function areSoundsInaccessible():Boolean;
  public static native function stopAll():void;
}
}

package flash.display {
import flash.events.EventDispatcher;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.media.SoundTransform;
import flash.net.URLRequest;
import flash.system.LoaderContext;

public interface IBitmapDrawable {
}

public class DisplayObject extends EventDispatcher implements IBitmapDrawable {
  public native function get x():Number;
  public native function set x(value:Number):void;
  public native function get y():Number;
  public native function set y(value:Number):void;
  public native function get width():Number;
  public native function set width(value:Number):void;
  public native function get height():Number;
  public native function set height(value:Number):void;
  public native function get scaleX():Number;
  public native function set scaleX(value:Number):void;
  public native function get scaleY():Number;
  public native function set scaleY(value:Number):void;
  public native function get rotation():Number;
  public native function set rotation(value:Number):void;
  public native function get alpha():Number;
  public native function set alpha(value:Number):void;
  public native function get visible():Boolean;
  public native function set visible(value:Boolean):void;
  public native function get name():String;
  public native function set name(value:String):void;
  public native function get mask():DisplayObject;
  public native function set mask(value:DisplayObject):void;
  public native function get cacheAsBitmap():Boolean;
  public native function set cacheAsBitmap(value:Boolean):void;
  public native function get blendMode():String;
  public native function set blendMode(value:String):void;
  public native function get filters():Array;
  public native function set filters(value:Array):void;
  public native function get mouseX():Number;
  public native function get mouseY():Number;
  public native function get parent():DisplayObjectContainer;
  public native function get root():DisplayObject;
  public native function get stage():Stage;
  public native function get loaderInfo():LoaderInfo;
  public native function getBounds(targetCoordinateSpace:DisplayObject):Rectangle;
  public native function getRect(targetCoordinateSpace:DisplayObject):Rectangle;
  public native function globalToLocal(point:Point):Point;
  public native function localToGlobal(point:Point):Point;
  public native function hitTestObject(obj:DisplayObject):Boolean;
  public native function hitTestPoint(x:Number, y:Number, shapeFlag:Boolean = false):Boolean;
}

public class InteractiveObject extends DisplayObject {
  public native function get mouseEnabled():Boolean;
  public native function set mouseEnabled(enabled:Boolean):void;
  public native function get doubleClickEnabled():Boolean;
  public native function set doubleClickEnabled(enabled:Boolean):void;
  public native function get tabEnabled():Boolean;
  public native function set tabEnabled(enabled:Boolean):void;
  public native function get tabIndex():int;
  public native function set tabIndex(index:int):void;
  public native function get focusRect():Object;
  public native function set focusRect(focusRect:Object):void;
}

public class DisplayObjectContainer extends InteractiveObject {
  public native function get numChildren():int;
  public native function get mouseChildren():Boolean;
  public native function set mouseChildren(enable:Boolean):void;
  public native function get tabChildren():Boolean;
  public native function set tabChildren(enable:Boolean):void;
  public native function addChild(child:DisplayObject):DisplayObject;
  public native function addChildAt(child:DisplayObject, index:int):DisplayObject;
  public native function contains(child:DisplayObject):Boolean;
  public native function getChildAt(index:int):DisplayObject;
  public native function getChildByName(name:String):DisplayObject;
  public native function getChildIndex(child:DisplayObject):int;
  public native function removeChild(child:DisplayObject):DisplayObject;
  public native function removeChildAt(index:int):DisplayObject;
  public native function setChildIndex(child:DisplayObject, index:int):void;
  public native function swapChildren(child1:DisplayObject, child2:DisplayObject):void;
  public native function swapChildrenAt(index1:int, index2:int):void;
}

public final class Graphics {
  public native function clear():void;
  public native function beginFill(color:uint, alpha:Number = 1.0):void;
  public native function endFill():void;
  public native function lineStyle(thickness:Number = 0, color:uint = 0, alpha:Number = 1.0):void;
  public native function moveTo(x:Number, y:Number):void;
  public native function lineTo(x:Number, y:Number):void;
  public native function curveTo(controlX:Number, controlY:Number, anchorX:Number,
                                 anchorY:Number):void;
  public native function drawRect(x:Number, y:Number, width:Number, height:Number):void;
  public native function drawCircle(x:Number, y:Number, radius:Number):void;
  public native function drawEllipse(x:Number, y:Number, width:Number, height:Number):void;
}

public class Shape extends DisplayObject {
  public native function get graphics():Graphics;
}

public class SimpleButton extends InteractiveObject {
  public function SimpleButton(upState:DisplayObject = null, overState:DisplayObject = null,
                               downState:DisplayObject = null,
                               hitTestState:DisplayObject = null) {}
  public native function get enabled():Boolean;
  public native function set enabled(value:Boolean):void;
  public native function get useHandCursor():Boolean;
  public native function set useHandCursor(value:Boolean):void;
  public native function get upState():DisplayObject;
  public native function set upState(value:DisplayObject):void;
  public native function get overState():DisplayObject;
  public native function set overState(value:DisplayObject):void;
  public native function get downState():DisplayObject;
  public native function set downState(value:DisplayObject):void;
  public native function get hitTestState():DisplayObject;
  public native function set hitTestState(value:DisplayObject):void;
}

public class Sprite extends DisplayObjectContainer {
  public native function get buttonMode():Boolean;
  public native function set buttonMode(value:Boolean):void;
  public native function get useHandCursor():Boolean;
  public native function set useHandCursor(value:Boolean):void;
  public native function get hitArea():Sprite;
  public native function set hitArea(value:Sprite):void;
  public native function get graphics():Graphics;
  public native function get dropTarget():DisplayObject;
  public native function get soundTransform():SoundTransform;
  public native function set soundTransform(sndTransform:SoundTransform):void;
  public native function startDrag(lockCenter:Boolean = false, bounds:Rectangle = null):void;
  public native function stopDrag():void;
}

public final class FrameLabel {
  public native function get name():String;
  public native function get frame():int;
}

public final class Scene {
  public native function get name():String;
  public native function get labels():Array;
  public native function get numFrames():int;
}

public dynamic class MovieClip extends Sprite {
  public native function get currentFrame():int;
  public native function get currentFrameLabel():String;
  public native function get currentLabel():String;
  public native function get currentLabels():Array;
  public native function get currentScene():Scene;
  public native function get scenes():Array;
  public native function get framesLoaded():int;
  public native function get totalFrames():int;
  public native function get enabled():Boolean;
  public native function set enabled(value:Boolean):void;
  public native function get trackAsMenu():Boolean;
  public native function set trackAsMenu(value:Boolean):void;
  // Undocumented in the player's reference, used by every timeline class.
  public native function addFrameScript(...args):void;
  public native function gotoAndPlay(frame:Object, scene:String = null):void;
  public native function gotoAndStop(frame:Object, scene:String = null):void;
  public native function nextFrame():void;
  public native function prevFrame():void;
  public native function nextScene():void;
  public native function prevScene():void;
  public native function play():void;
  public native function stop():void;
}

public class Stage extends DisplayObjectContainer {
  public native function get stageWidth():int;
  public native function get stageHeight():int;
  public native function get frameRate():Number;
  public native function set frameRate(value:Number):void;
  public native function get scaleMode():String;
  public native function set scaleMode(value:String):void;
  public native function get align():String;
  public native function set align(value:String):void;
  public native function get quality():String;
  public native function set quality(value:String):void;
  public native function get focus():InteractiveObject;
  public native function set focus(newFocus:InteractiveObject):void;
}

public class LoaderInfo extends EventDispatcher {
  public native function get bytesLoaded():uint;
  public native function get bytesTotal():uint;
  public native function get content():DisplayObject;
  public native function get loader():Loader;
  public native function get url():String;
  public native function get loaderURL():String;
  public native function get parameters():Object;
  public native function get width():int;
  public native function get height():int;
  public native function get frameRate():Number;
  public native function get swfVersion():uint;
  public native function get actionScriptVersion():uint;
  public native function get contentType():String;
}

public class Loader extends DisplayObjectContainer {
  public native function get content():DisplayObject;
  public native function get contentLoaderInfo():LoaderInfo;
  public native function load(request:URLRequest, context:LoaderContext = null):void;
  public native function close():void;
  public native function unload():void;
  public native function unloadAndStop(gc:Boolean = true):void;
}
}

package flash.text {
import flash.display.InteractiveObject;

public class TextFormat {
  public var font:String;
  public var size:Object;
  public var color:Object;
  public var bold:Object;
  public var italic:Object;
  public var underline:Object;
  public var align:String;
  public function TextFormat(font:String = null, size:Object = null, color:Object = null,
                             bold:Object = null, italic:Object = null, underline:Object = null,
                             url:String = null, target:String = null, align:String = null,
                             leftMargin:Object = null, rightMargin:Object = null,
                             indent:Object = null, leading:Object = null) {}
}

public class TextField extends InteractiveObject {
  public native function get text():String;
  public native function set text(value:String):void;
  public native function get htmlText():String;
  public native function set htmlText(value:String):void;
  public native function get length():int;
  public native function get textColor():uint;
  public native function set textColor(value:uint):void;
  public native function get autoSize():String;
  public native function set autoSize(value:String):void;
  public native function get border():Boolean;
  public native function set border(value:Boolean):void;
  public native function get background():Boolean;
  public native function set background(value:Boolean):void;
  public native function get multiline():Boolean;
  public native function set multiline(value:Boolean):void;
  public native function get selectable():Boolean;
  public native function set selectable(value:Boolean):void;
  public native function get wordWrap():Boolean;
  public native function set wordWrap(value:Boolean):void;
  public native function get defaultTextFormat():TextFormat;
  public native function set defaultTextFormat(format:TextFormat):void;
  public native function appendText(newText:String):void;
  public native function setTextFormat(format:TextFormat, beginIndex:int = -1,
                                       endIndex:int = -1):void;
}
}
