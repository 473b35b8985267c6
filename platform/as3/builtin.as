// Import-only declarations of the top level for the ActionScript 3 compiler ("builtin.abc"): the
// names, types and constants that compiled movies refer to. Never put into a movie: the player
// brings the real classes.
package {

public native function trace(...args):void;
public native function isNaN(n:Number = 0):Boolean;
public native function isFinite(n:Number = 0):Boolean;
public native function parseInt(s:String = "NaN", radix:int = 0):Number;
public native function parseFloat(s:String = "NaN"):Number;
public native function escape(s:String = "undefined"):String;
public native function unescape(s:String = "undefined"):String;
public native function encodeURI(uri:String = "undefined"):String;
public native function encodeURIComponent(uri:String = "undefined"):String;
public native function decodeURI(uri:String = "undefined"):String;
public native function decodeURIComponent(uri:String = "undefined"):String;
public native function isXMLName(str:* = null):Boolean;

public const NaN:Number = 0 / 0;
public const Infinity:Number = 1 / 0;

public dynamic class Object {
  public function Object() {}
  public native function hasOwnProperty(name:* = null):Boolean;
  public native function isPrototypeOf(theClass:* = null):Boolean;
  public native function propertyIsEnumerable(name:* = null):Boolean;
  public native function setPropertyIsEnumerable(name:String, isEnum:Boolean = true):void;
}

public dynamic class Class {
  public native function get prototype():*;
}

public dynamic class Function {
  public native function get prototype():*;
  public native function set prototype(p:*):void;
  public native function get length():int;
  public native function apply(thisArg:* = null, argArray:* = null):*;
  public native function call(thisArg:* = null, ...args):*;
}

public final class Namespace {
  public function Namespace(prefix:* = null, uri:* = null) {}
  public native function get prefix():*;
  public native function get uri():String;
}

public final class QName {
  public function QName(namespace:* = null, name:* = null) {}
  public native function get localName():String;
  public native function get uri():*;
}

public final class Boolean {
  public function Boolean(value:* = false) {}
  public native function toString():String;
  public native function valueOf():Boolean;
}

public final class Number {
  public static const NaN:Number = 0 / 0;
  public static const NEGATIVE_INFINITY:Number = -1 / 0;
  public static const POSITIVE_INFINITY:Number = 1 / 0;
  public static const MIN_VALUE:Number = 4.9e-324;
  public static const MAX_VALUE:Number = 1.7976931348623157e+308;
  public function Number(value:* = 0) {}
  public native function toString(radix:* = 10):String;
  public native function toFixed(fractionDigits:* = 0):String;
  public native function toPrecision(precision:* = 0):String;
  public native function toExponential(fractionDigits:* = 0):String;
  public native function valueOf():Number;
}

public final class int {
  public static const MIN_VALUE:int = -0x80000000;
  public static const MAX_VALUE:int = 0x7fffffff;
  public function int(value:* = 0) {}
  public native function toString(radix:* = 10):String;
  public native function toFixed(fractionDigits:* = 0):String;
  public native function valueOf():int;
}

public final class uint {
  public static const MIN_VALUE:uint = 0;
  public static const MAX_VALUE:uint = 0xffffffff;
  public function uint(value:* = 0) {}
  public native function toString(radix:* = 10):String;
  public native function toFixed(fractionDigits:* = 0):String;
  public native function valueOf():uint;
}

public final class String {
  public function String(value:* = "") {}
  public static native function fromCharCode(...charCodes):String;
  public native function get length():int;
  public native function charAt(index:Number = 0):String;
  public native function charCodeAt(index:Number = 0):Number;
  public native function concat(...args):String;
  public native function indexOf(val:String = "undefined", startIndex:Number = 0):int;
  public native function lastIndexOf(val:String = "undefined", startIndex:Number = 0x7fffffff):int;
  public native function localeCompare(other:* = null, ...values):int;
  public native function match(pattern:* = null):Array;
  public native function replace(pattern:* = null, repl:* = null):String;
  public native function search(pattern:* = null):int;
  public native function slice(startIndex:Number = 0, endIndex:Number = 0x7fffffff):String;
  public native function split(delimiter:* = null, limit:* = 0xffffffff):Array;
  public native function substr(startIndex:Number = 0, len:Number = 0x7fffffff):String;
  public native function substring(startIndex:Number = 0, endIndex:Number = 0x7fffffff):String;
  public native function toLowerCase():String;
  public native function toUpperCase():String;
  public native function toLocaleLowerCase():String;
  public native function toLocaleUpperCase():String;
  public native function toString():String;
  public native function valueOf():String;
}

public dynamic class Array {
  public static const CASEINSENSITIVE:uint = 1;
  public static const DESCENDING:uint = 2;
  public static const UNIQUESORT:uint = 4;
  public static const RETURNINDEXEDARRAY:uint = 8;
  public static const NUMERIC:uint = 16;
  public function Array(...args) {}
  public native function get length():uint;
  public native function set length(newLength:uint):void;
  public native function concat(...args):Array;
  public native function every(callback:Function, thisObject:* = null):Boolean;
  public native function filter(callback:Function, thisObject:* = null):Array;
  public native function forEach(callback:Function, thisObject:* = null):void;
  public native function indexOf(searchElement:*, fromIndex:* = 0):int;
  public native function join(sep:* = null):String;
  public native function lastIndexOf(searchElement:*, fromIndex:* = 0x7fffffff):int;
  public native function map(callback:Function, thisObject:* = null):Array;
  public native function pop():*;
  public native function push(...args):uint;
  public native function reverse():Array;
  public native function shift():*;
  public native function slice(startIndex:* = 0, endIndex:* = 16777215):Array;
  public native function some(callback:Function, thisObject:* = null):Boolean;
  public native function sort(...args):*;
  public native function sortOn(names:*, options:* = 0, ...args):*;
  public native function splice(...args):*;
  public native function unshift(...args):uint;
}

public dynamic class RegExp {
  public function RegExp(pattern:* = null, options:* = null) {}
  public native function get source():String;
  public native function get global():Boolean;
  public native function get lastIndex():int;
  public native function set lastIndex(i:int):void;
  public native function exec(s:String = ""):*;
  public native function test(s:String = ""):Boolean;
}

public final dynamic class XML {
  public function XML(value:* = null) {}
  public native function toXMLString():String;
}

public final dynamic class XMLList {
  public function XMLList(value:* = null) {}
  public native function length():int;
  public native function toXMLString():String;
}

public final class Math {
  public static const E:Number = 2.718281828459045;
  public static const LN10:Number = 2.302585092994046;
  public static const LN2:Number = 0.6931471805599453;
  public static const LOG10E:Number = 0.4342944819032518;
  public static const LOG2E:Number = 1.4426950408889634;
  public static const PI:Number = 3.141592653589793;
  public static const SQRT1_2:Number = 0.7071067811865476;
  public static const SQRT2:Number = 1.4142135623730951;
  public static native function abs(x:Number):Number;
  public static native function acos(x:Number):Number;
  public static native function asin(x:Number):Number;
  public static native function atan(x:Number):Number;
  public static native function atan2(y:Number, x:Number):Number;
  public static native function ceil(x:Number):Number;
  public static native function cos(x:Number):Number;
  public static native function exp(x:Number):Number;
  public static native function floor(x:Number):Number;
  public static native function log(x:Number):Number;
  public static native function max(x:Number = -1 / 0, y:Number = -1 / 0, ...rest):Number;
  public static native function min(x:Number = 1 / 0, y:Number = 1 / 0, ...rest):Number;
  public static native function pow(x:Number, y:Number):Number;
  public static native function random():Number;
  public static native function round(x:Number):Number;
  public static native function sin(x:Number):Number;
  public static native function sqrt(x:Number):Number;
  public static native function tan(x:Number):Number;
}

public dynamic class Error {
  public var message:*;
  public var name:*;
  public function Error(message:* = "", id:* = 0) {}
  public native function get errorID():int;
  public native function getStackTrace():String;
}

public dynamic class DefinitionError extends Error {
  public function DefinitionError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class EvalError extends Error {
  public function EvalError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class RangeError extends Error {
  public function RangeError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class ReferenceError extends Error {
  public function ReferenceError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class SecurityError extends Error {
  public function SecurityError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class SyntaxError extends Error {
  public function SyntaxError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class TypeError extends Error {
  public function TypeError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class URIError extends Error {
  public function URIError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class VerifyError extends Error {
  public function VerifyError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class UninitializedError extends Error {
  public function UninitializedError(message:* = "", id:* = 0) { super(message, id); }
}
public dynamic class ArgumentError extends Error {
  public function ArgumentError(message:* = "", id:* = 0) { super(message, id); }
}

}
