#include "scriptbuiltins.h"

#include <QDebug>
#include <QJSEngine>

namespace {

const char* const kFileName = "lumaplot-script-builtins";

// The stand-ins for fill and copyWithin read the length and convert their
// arguments once, as the engine's own does and in the same order, then hand
// the engine's own the range as places counted from 0, one slice at a time.
// (The engine's own reads the length again for each slice: only an
// array-like whose length is a getter could tell; so does slice.) The
// engine's own stays reachable only here, through calls bound to it, so
// nothing a script changes (Function.prototype.call, Math, RangeError)
// changes what the stand-ins do.
const char* const kStandIns = R"JS(
(function (sliceLength) {
    'use strict';
    var ownFill = Array.prototype.fill, ownCopyWithin = Array.prototype.copyWithin;
    var trunc = Math.trunc, min = Math.min, max = Math.max;
    var toObject = Object, defineProperty = Object.defineProperty, describe = Object.getOwnPropertyDescriptor;
    var call = Function.prototype.call;
    var callFill = call.bind(ownFill), callCopy = call.bind(ownCopyWithin);
    var highestLength = 9007199254740991;
    var twoTo63 = 9223372036854775808;
    // The engine's own fill takes a start or end of 2^63 or more (Infinity
    // too) as the lowest whole number it holds, so as the first place; its
    // copyWithin does not. Asked here, so the stand-in follows whichever.
    var fillWraps = callFill([0], 1, twoTo63)[0] === 1;

    function integer(value) {
        var n = +value;
        return n !== n ? 0 : trunc(n);
    }
    function lengthOf(object) {
        var n = object.length;
        // An array's own length needs no converting.
        if (n >>> 0 === n)
            return n;
        n = integer(n);
        return n <= 0 ? 0 : min(n, highestLength);
    }
    // A place given relative to the length (negative: from the end), as a place from 0.
    function place(value, length, wraps) {
        var n = integer(value);
        if (wraps && n >= twoTo63)
            n = -Infinity;
        return n < 0 ? max(length + n, 0) : min(n, length);
    }
    // In the engine's own place, under its name, with its length and its
    // place's attributes (not enumerable, as built-ins are).
    function replaceIn(holder, name, own, standIn) {
        defineProperty(standIn, 'name', describe(own, 'name'));
        defineProperty(standIn, 'length', describe(own, 'length'));
        var slot = describe(holder, name);
        slot.value = standIn;
        defineProperty(holder, name, slot);
    }
    function replace(name, own, standIn) {
        replaceIn(Array.prototype, name, own, standIn);
    }

    // Named arguments, never the arguments object: it would cost more than
    // the filling of a short array. A missing one is undefined, which each
    // takes as the engine's own does.
    replace('fill', ownFill, function fill(value, start, end) {
        // Without an object the engine's own refuses it, in its own words.
        if (this === null || this === undefined)
            return callFill(this, value, start, end);
        var object = toObject(this);
        var length = lengthOf(object);
        var at = start === undefined ? 0 : place(start, length, fillWraps);
        var last = end === undefined ? length : place(end, length, fillWraps);
        while (at < last) {
            var next = last - at > sliceLength ? at + sliceLength : last;
            callFill(object, value, at, next);
            at = next;
        }
        return object;
    });

    replace('copyWithin', ownCopyWithin, function copyWithin(target, start, end) {
        if (this === null || this === undefined)
            return callCopy(this, target, start, end);
        var object = toObject(this);
        var length = lengthOf(object);
        var to = place(target, length, false);
        var from = place(start, length, false);
        var last = end === undefined ? length : place(end, length, false);
        var count = min(last - from, length - to);
        if (from < to && to < from + count) {
            // The places copied to overlap those still to be read further
            // on: the last slice first, as the engine's own goes backwards.
            while (count > 0) {
                var back = min(count, sliceLength);
                count -= back;
                callCopy(object, to + count, from + count, from + count + back);
            }
        } else {
            for (var done = 0; done < count;) {
                var ahead = min(count - done, sliceLength);
                callCopy(object, to + done, from + done, from + done + ahead);
                done += ahead;
            }
        }
        return object;
    });

    // The engine's own slice leaves out the holes at the end of what it
    // copies (new Array(5).slice() had no places); they are put back, as
    // the length the copy should have.
    var ownSlice = Array.prototype.slice, callSlice = call.bind(ownSlice);
    var highestArrayLength = 4294967295;
    replace('slice', ownSlice, function slice(start, end) {
        if (this === null || this === undefined)
            return callSlice(this, start, end);
        var object = toObject(this);
        var length = lengthOf(object);
        var at = place(start, length, false);
        var last = end === undefined ? length : place(end, length, false);
        var copy = callSlice(object, at, last);
        var count = last - at;
        if (count > copy.length && count <= highestArrayLength)
            copy.length = count;
        return copy;
    });

    // The engine counts a text's length in 31 bits: asked for a longer one,
    // its repeat gave an empty text or one of a negative length, and its
    // padStart and padEnd the text unchanged. They refuse it instead.
    var longestText = 2147483647, toText = String, rangeError = RangeError;
    function tooLong() {
        throw new rangeError('Invalid string length');
    }
    function text(value) {
        return typeof value === 'string' ? value : toText(value);
    }
    // Where a conversion must fail, the engine's own fails it, in its words.
    function unconvertible(value) {
        return value === null || value === undefined || typeof value === 'symbol';
    }
    var ownRepeat = String.prototype.repeat, callRepeat = call.bind(ownRepeat);
    replaceIn(String.prototype, 'repeat', ownRepeat, function repeat(count) {
        if (unconvertible(this) || typeof count === 'symbol')
            return callRepeat(this, count);
        var string = text(this);
        var n = +count;
        var times = n !== n ? 0 : trunc(n);
        if (string.length > 0 && times !== Infinity && times * string.length > longestText)
            tooLong();
        return callRepeat(string, n);
    });
    function padder(own) {
        var callPad = call.bind(own);
        return function (maxLength, fillString) {
            if (unconvertible(this) || typeof maxLength === 'symbol')
                return callPad(this, maxLength, fillString);
            var string = text(this);
            var n = +maxLength;
            if (n === n && trunc(n) > longestText && trunc(n) > string.length) {
                // Nothing to pad with leaves the text as it is.
                if (fillString !== undefined && typeof fillString !== 'symbol' && text(fillString) === '')
                    return string;
                if (typeof fillString !== 'symbol')
                    tooLong();
            }
            return callPad(string, n, fillString);
        };
    }
    replaceIn(String.prototype, 'padStart', String.prototype.padStart, padder(String.prototype.padStart));
    replaceIn(String.prototype, 'padEnd', String.prototype.padEnd, padder(String.prototype.padEnd));

    // A call spread over an iterable puts each value the iterator gives on
    // the engine's stack without looking at its end: past about half a
    // million values (Math.max(...new Array(3e6))) it wrote beyond it and
    // the program crashed. The engine looks at its stack's end on entering
    // script code, so the built-in iterators' next is entered from script
    // code: the spread is refused with a RangeError instead. Iterators of
    // the script's own are script code already.
    function checkedNext(prototype) {
        var own = prototype.next, callNext = call.bind(own);
        replaceIn(prototype, 'next', own, function next(value) {
            return callNext(this, value);
        });
    }
    var prototypeOf = Object.getPrototypeOf;
    checkedNext(prototypeOf([][Symbol.iterator]()));
    checkedNext(prototypeOf(''[Symbol.iterator]()));
    checkedNext(prototypeOf(new Map()[Symbol.iterator]()));
    checkedNext(prototypeOf(new Set()[Symbol.iterator]()));
    checkedNext(prototypeOf(prototypeOf((function* () {})())));
})
)JS";

} // namespace

namespace ScriptBuiltins {

QString fileName()
{
    return QString::fromLatin1(kFileName);
}

void install(QJSEngine* engine)
{
    const QJSValue installed = engine->evaluate(QString::fromLatin1(kStandIns), fileName()).call({kSliceLength});
    // Only a fault of the program's own could get here; the engine's own then stay.
    if (installed.isError())
        qWarning().noquote() << "Script: the stoppable built-ins were not installed:" << installed.toString();
}

} // namespace ScriptBuiltins
