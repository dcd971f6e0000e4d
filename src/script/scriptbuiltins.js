// Stand-ins for built-ins of the script engine, put in place in every new
// engine before any script of the user's runs in it (ScriptBuiltins).
//
// Each stand-in hands the engine's own the same work, and does itself only
// what the engine's own gets wrong: work through a huge range without ever
// looking at Stop, run off the program's stack on a deep or self-holding
// value or pattern, or give a plainly wrong result. The engine's own stay
// reachable only here, through calls bound to them, so nothing a script
// changes (Function.prototype.call, Math, RangeError) changes what a
// stand-in does. Stand-ins are methods: like the engine's own they have no
// prototype and cannot be called with new.
(function (bounds, host) {
    'use strict';
    var call = Function.prototype.call, bind = call.bind(Function.prototype.bind);
    // f, this, arguments...: a call of f that nothing a script changes can reach.
    var callFunction = call.bind(call);
    var construct = Reflect.construct;
    var defineProperty = Object.defineProperty, describe = Object.getOwnPropertyDescriptor;
    var prototypeOf = Object.getPrototypeOf, create = Object.create, freeze = Object.freeze;
    var hasOwn = call.bind(Object.prototype.hasOwnProperty);
    var toObject = Object, toText = String, isArray = Array.isArray;
    var trunc = Math.trunc, min = Math.min, max = Math.max;
    var rangeError = RangeError;
    var global = Function('return this')();
    var sliceLength = bounds.sliceLength, deepest = bounds.deepestList, deepestGroups = bounds.deepestGroups;
    function boundMethods(prototype, names) {
        var bound = {};
        for (var i = 0; i < names.length; ++i)
            bound[names[i]] = call.bind(prototype[names[i]]);
        return bound;
    }
    // The engine's maps look up their entries one by one: only a few that
    // live as long as the engine are kept in one here.
    var map = boundMethods(Map.prototype, ['get', 'set']);
    var highestLength = 9007199254740991, highestArrayLength = 4294967295;
    var twoTo63 = 9223372036854775808;

    // Every stand-in, with the engine's own it stands for.
    var standIns = new Map();
    // In the engine's own place, under its name, with its length and its
    // place's attributes (not enumerable, as built-ins are).
    function replaceIn(holder, name, own, standIn) {
        defineProperty(standIn, 'name', describe(own, 'name'));
        defineProperty(standIn, 'length', describe(own, 'length'));
        var slot = describe(holder, name);
        slot.value = standIn;
        defineProperty(holder, name, slot);
        map.set(standIns, standIn, own);
    }

    // Whether an object is a proxy (see Proxy below), whose every read runs
    // script code: the handler of each answers to this key, which nothing
    // else ever sees, and the script's own handler is not asked. Asked with
    // "in", it tells whether there is a proxy on the object's prototypes.
    var proxyMark = Symbol('proxy');
    function isProxy(object) {
        try {
            return describe(object, proxyMark) !== undefined;
        } catch (e) {
            // A proxy revoked, or one whose target takes no new keys.
            return true;
        }
    }

    function integer(value) {
        var n = +value;
        return n !== n ? 0 : trunc(n);
    }
    // A length as the engine takes it, from a value read once and converted once.
    function toLength(value) {
        var n = +value;
        // An array's own length needs no more.
        if (n >>> 0 === n)
            return n;
        n = n !== n ? 0 : trunc(n);
        return n <= 0 ? 0 : min(n, highestLength);
    }
    // The length of an object when it can be read again at no cost: no
    // proxy on the way, and a plain value, no getter, no object that
    // converts itself. -1 for any other, which is read once and worked
    // through here.
    function plainLength(object) {
        // The common case, at little cost: an array, with no proxy on the way.
        if (isArray(object) && !(proxyMark in object))
            return object.length;
        for (var o = object; o !== null; o = prototypeOf(o)) {
            if (isProxy(o))
                return -1;
            var slot = describe(o, 'length');
            if (slot === undefined)
                continue;
            if (!hasOwn(slot, 'value'))
                return -1;
            var value = slot.value;
            return value !== null && (typeof value === 'object' || typeof value === 'function' || typeof value === 'symbol')
                ? -1 : toLength(value);
        }
        return 0;
    }
    // Whether the engine takes a place of an object as there: a proxy is
    // only asked for the value.
    function present(object, key) {
        for (var o = object; o !== null; o = prototypeOf(o)) {
            if (isProxy(o) || hasOwn(o, key))
                return true;
        }
        return false;
    }
    // A place given relative to the length (negative: from the end), as a place from 0.
    function place(value, length, wraps) {
        var n = integer(value);
        if (wraps && n >= twoTo63)
            n = -Infinity;
        return n < 0 ? max(length + n, 0) : min(n, length);
    }
    function tooLongForAnArray() {
        throw new rangeError('Array length out of range.');
    }

    // fill, copyWithin and slice: the engine's own works through a whole
    // range in one go, looking at no Stop (fill of a huge, sparse array grows
    // the program's memory by gigabytes), and its copyWithin runs off the
    // engine's stack past about half a million places, or at once for a
    // length of 2^32 or more. Each stand-in reads the length once, and
    // converts it and the places once, in the engine's order; where the
    // length can be read again at no cost it hands the engine's own the range
    // in slices, so that Stop and the memory bound end it between two, else
    // (a proxy, a getter) it works through the places itself, doing what the
    // engine's own does with each, as script code that Stop ends.
    var ownFill = Array.prototype.fill, callFill = call.bind(ownFill);
    var ownCopyWithin = Array.prototype.copyWithin, callCopy = call.bind(ownCopyWithin);
    var ownSlice = Array.prototype.slice, callSlice = call.bind(ownSlice);
    // The engine's own fill takes a start or end of 2^63 or more (Infinity
    // too) as the lowest whole number it holds, so as the first place; its
    // copyWithin does not. Asked here, so the stand-in follows whichever.
    var fillWraps = callFill([0], 1, twoTo63)[0] === 1;

    var arrayMethods = {
        // Named arguments, never the arguments object: it would cost more
        // than the filling of a short array. A missing one is undefined,
        // which each takes as the engine's own does.
        fill(value, start, end) {
            // Without an object the engine's own refuses it, in its own words.
            if (this === null || this === undefined)
                return callFill(this, value, start, end);
            var object = toObject(this);
            var plain = plainLength(object);
            var length = plain >= 0 ? plain : toLength(object.length);
            var at = start === undefined ? 0 : place(start, length, fillWraps);
            var last = end === undefined ? length : place(end, length, fillWraps);
            if (length > highestArrayLength)
                tooLongForAnArray();
            // Sliced while nothing a script runs meanwhile (a place's setter,
            // a conversion above) changes the length; the rest place by place.
            while (plain >= 0 && at < last && plainLength(object) === length) {
                var next = last - at > sliceLength ? at + sliceLength : last;
                callFill(object, value, at, next);
                at = next;
            }
            for (; at < last; ++at)
                object[at] = value;
            return object;
        },

        copyWithin(target, start, end) {
            if (this === null || this === undefined)
                return callCopy(this, target, start, end);
            var object = toObject(this);
            var plain = plainLength(object);
            var length = plain >= 0 ? plain : toLength(object.length);
            var to = place(target, length, false);
            var from = place(start, length, false);
            var last = end === undefined ? length : place(end, length, false);
            if (length > highestArrayLength)
                tooLongForAnArray();
            var count = min(last - from, length - to);
            // Places copied to that overlap those still to be read further on
            // go from the last, as the engine's own does.
            var backwards = from < to && to < from + count;
            while (plain >= 0 && count > 0 && plainLength(object) === length) {
                var part = min(count, sliceLength);
                if (backwards)
                    callCopy(object, to + count - part, from + count - part, from + count);
                else
                    callCopy(object, to, from, from + part);
                count -= part;
                if (!backwards) {
                    to += part;
                    from += part;
                }
            }
            for (; count > 0; --count) {
                var fromKey = backwards ? from + count - 1 : from++;
                var toKey = backwards ? to + count - 1 : to++;
                if (present(object, fromKey))
                    object[toKey] = object[fromKey];
                else
                    delete object[toKey];
            }
            return object;
        },

        // The engine's own leaves out the holes at the end of what it copies
        // (new Array(5).slice() had no places); they are put back, as the
        // length the copy should have.
        slice(start, end) {
            if (this === null || this === undefined)
                return callSlice(this, start, end);
            var object = toObject(this);
            var plain = plainLength(object);
            var length = plain >= 0 ? plain : toLength(object.length);
            var at = place(start, length, false);
            var last = end === undefined ? length : place(end, length, false);
            var count = max(last - at, 0);
            var copy;
            if (plain >= 0 && plain <= highestArrayLength && plainLength(object) === length) {
                copy = callSlice(object, at, last);
            } else {
                if (count > highestArrayLength)
                    throw new rangeError('Invalid array length');
                copy = [];
                for (var n = 0; at < last; ++at, ++n) {
                    if (present(object, at))
                        copy[n] = object[at];
                }
            }
            if (count > copy.length && count <= highestArrayLength)
                copy.length = count;
            return copy;
        }
    };
    replaceIn(Array.prototype, 'fill', ownFill, arrayMethods.fill);
    replaceIn(Array.prototype, 'copyWithin', ownCopyWithin, arrayMethods.copyWithin);
    replaceIn(Array.prototype, 'slice', ownSlice, arrayMethods.slice);

    // Lists turned into text. The engine's own join, toString and
    // toLocaleString turn each place into text with the place's own method,
    // which for a list is the same built-in again, without looking at the
    // stack's end: a list within a list some thirty thousand deep, or one
    // that holds itself, crashed the program. The stand-ins go through
    // script code at each level, so the engine sees its stack, refuse a list
    // nested more than the deepest, and give a list that holds itself the
    // empty text in its own place, as other engines do.
    var ownJoin = Array.prototype.join, callJoin = call.bind(ownJoin);
    var ownToString = Array.prototype.toString, callToString = call.bind(ownToString);
    var callObjectToString = call.bind(Object.prototype.toString);
    var ownToLocaleString = Array.prototype.toLocaleString, callToLocaleString = call.bind(ownToLocaleString);
    // The lists being turned into text now, outermost first (no set: the
    // engine's look their entries up one by one, and a list is short).
    var inText = [], inTextCount = 0;
    function isInText(object) {
        for (var i = 0; i < inTextCount; ++i) {
            if (inText[i] === object)
                return true;
        }
        return false;
    }
    function tooDeep() {
        return new rangeError('The value is nested too deeply to be turned into text: more than ' + deepest
            + ' levels, such as lists within lists.');
    }
    // The refusal on its way out of the deepest list: it is made again where
    // the outermost list began, so that the user's own line is among the
    // frames the engine keeps of it.
    var refused = null;
    function asText(convert, object, separator) {
        if (isInText(object))
            return '';
        if (inTextCount >= deepest)
            throw (refused = tooDeep());
        inText[inTextCount++] = object;
        try {
            return convert(object, separator);
        } catch (e) {
            if (e === refused && inTextCount === 1)
                throw (refused = tooDeep());
            throw e;
        } finally {
            inText[--inTextCount] = undefined;
        }
    }
    var textMethods = {
        join(separator) {
            if (this === null || this === undefined)
                return callJoin(this, separator);
            return asText(callJoin, toObject(this), separator);
        },
        toString() {
            if (this === null || this === undefined)
                return callToString(this);
            var object = toObject(this);
            // As the engine's own: the object's join, read once.
            var join = object.join;
            if (join === textMethods.join)
                return asText(callJoin, object);
            return typeof join === 'function' ? callFunction(join, object) : callObjectToString(object);
        },
        toLocaleString() {
            if (this === null || this === undefined)
                return callToLocaleString(this);
            return asText(callToLocaleString, toObject(this));
        }
    };
    replaceIn(Array.prototype, 'join', ownJoin, textMethods.join);
    replaceIn(Array.prototype, 'toString', ownToString, textMethods.toString);
    replaceIn(Array.prototype, 'toLocaleString', ownToLocaleString, textMethods.toLocaleString);
    // So do an error's name and message, a regular expression's source and
    // flags (on any object that borrows its toString), and a date's value
    // turned into JSON: an error whose message is an error, whose message is
    // ..., crashed the program the same way.
    function convertedAsText(holder, key) {
        var own = holder[key], callOwn = call.bind(own);
        replaceIn(holder, key, own, {
            convert(a) {
                if (this === null || (typeof this !== 'object' && typeof this !== 'function'))
                    return callOwn(this, a);
                return asText(callOwn, this, a);
            }
        }.convert);
    }
    convertedAsText(Error.prototype, 'toString');
    convertedAsText(RegExp.prototype, 'toString');
    convertedAsText(Date.prototype, 'toJSON');
    // Typed arrays share the engine's own toString.
    var typedArrayPrototype = prototypeOf(Int8Array.prototype);
    if (typedArrayPrototype.toString === ownToString) {
        var typedSlot = describe(typedArrayPrototype, 'toString');
        typedSlot.value = textMethods.toString;
        defineProperty(typedArrayPrototype, 'toString', typedSlot);
    }

    // The engine counts a text's length in 31 bits: asked for a longer one,
    // its repeat gave an empty text or one of a negative length, and its
    // padStart and padEnd the text unchanged. They refuse it instead.
    var longestText = 2147483647;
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
    var ownPadStart = String.prototype.padStart, callPadStart = call.bind(ownPadStart);
    var ownPadEnd = String.prototype.padEnd, callPadEnd = call.bind(ownPadEnd);
    function pad(callPad, string, maxLength, fillString) {
        if (unconvertible(string) || typeof maxLength === 'symbol')
            return callPad(string, maxLength, fillString);
        string = text(string);
        var n = +maxLength;
        if (n === n && trunc(n) > longestText && trunc(n) > string.length) {
            // Nothing to pad with leaves the text as it is.
            if (fillString !== undefined && typeof fillString !== 'symbol' && text(fillString) === '')
                return string;
            if (typeof fillString !== 'symbol')
                tooLong();
        }
        return callPad(string, n, fillString);
    }
    var stringMethods = {
        repeat(count) {
            if (unconvertible(this) || typeof count === 'symbol')
                return callRepeat(this, count);
            var string = text(this);
            var n = +count;
            var times = n !== n ? 0 : trunc(n);
            if (string.length > 0 && times !== Infinity && times * string.length > longestText)
                tooLong();
            return callRepeat(string, n);
        },
        padStart(maxLength, fillString) {
            return pad(callPadStart, this, maxLength, fillString);
        },
        padEnd(maxLength, fillString) {
            return pad(callPadEnd, this, maxLength, fillString);
        }
    };
    replaceIn(String.prototype, 'repeat', ownRepeat, stringMethods.repeat);
    replaceIn(String.prototype, 'padStart', ownPadStart, stringMethods.padStart);
    replaceIn(String.prototype, 'padEnd', ownPadEnd, stringMethods.padEnd);

    // A call spread over an iterable puts each value the iterator gives on
    // the engine's stack without looking at its end: past about half a
    // million values (Math.max(...new Array(3e6))) it wrote beyond it and
    // the program crashed. The engine looks at its stack's end on entering
    // script code, so the built-in iterators' next is entered from script
    // code: the spread is refused with a RangeError instead. Iterators of the
    // script's own are script code already. A generator that hands on to
    // another (yield*) resumes it through next too: a chain of them some
    // tens of thousands long no longer runs off the stack either.
    function checkedNext(prototype) {
        var own = prototype.next, callNext = call.bind(own);
        replaceIn(prototype, 'next', own, {
            next(value) {
                return callNext(this, value);
            }
        }.next);
    }
    checkedNext(prototypeOf([][Symbol.iterator]()));
    checkedNext(prototypeOf(''[Symbol.iterator]()));
    checkedNext(prototypeOf(new Map()[Symbol.iterator]()));
    checkedNext(prototypeOf(new Set()[Symbol.iterator]()));
    checkedNext(prototypeOf(prototypeOf((function* () {})())));

    // Proxies. The engine's own proxy passes an operation it has no trap for
    // to its target without looking at the stack's end: a proxy of a proxy
    // of ... some tens of thousands deep (by its target, its handler or a
    // prototype on the way) crashed the program on its first read. Each
    // proxy gets a handler of ours that finds the script's trap when it is
    // used, as the engine's own does, and else passes the operation on from
    // script code.
    var OwnProxy = Proxy, ownRevocable = Proxy.revocable;
    // Each operation a handler may take over, and how many arguments its trap gets.
    var reflect = {
        getPrototypeOf: [Reflect.getPrototypeOf, 1], setPrototypeOf: [Reflect.setPrototypeOf, 2],
        isExtensible: [Reflect.isExtensible, 1], preventExtensions: [Reflect.preventExtensions, 1],
        getOwnPropertyDescriptor: [Reflect.getOwnPropertyDescriptor, 2], defineProperty: [Reflect.defineProperty, 3],
        has: [Reflect.has, 2], get: [Reflect.get, 3], set: [Reflect.set, 4], deleteProperty: [Reflect.deleteProperty, 2],
        ownKeys: [Reflect.ownKeys, 1], apply: [Reflect.apply, 3], construct: [Reflect.construct, 3]
    };
    function passingOn(name) {
        var passOn = reflect[name][0], count = reflect[name][1];
        return {
            trap(target, a, b, c) {
                var handler = this.handler, trap = handler[name];
                if (trap === undefined || trap === null)
                    return passOn(target, a, b, c);
                // Exactly the arguments the engine gives.
                return count === 3 ? callFunction(trap, handler, target, a, b)
                    : count === 1 ? callFunction(trap, handler, target)
                    : count === 2 ? callFunction(trap, handler, target, a) : callFunction(trap, handler, target, a, b, c);
            }
        }.trap;
    }
    var traps = create(null);
    for (var name in reflect)
        traps[name] = passingOn(name);
    var markSlot = create(null);
    markSlot.value = true;
    markSlot.configurable = true;
    freeze(markSlot);
    var describePassingOn = traps.getOwnPropertyDescriptor, hasPassingOn = traps.has;
    traps.getOwnPropertyDescriptor = {
        getOwnPropertyDescriptor(target, key) {
            return key === proxyMark ? markSlot : callFunction(describePassingOn, this, target, key);
        }
    }.getOwnPropertyDescriptor;
    traps.has = {
        has(target, key) {
            return key === proxyMark || callFunction(hasPassingOn, this, target, key);
        }
    }.has;
    freeze(traps);
    function ours(handler) {
        var passing = create(traps);
        passing.handler = handler;
        return passing;
    }
    // A constructor with no prototype of its own, as the engine's own.
    function makeProxy(target, handler) {
        if (new.target === undefined)
            return OwnProxy(target, handler);
        // The engine's own refusals of a target or handler, in its words.
        new OwnProxy(target, handler);
        return new OwnProxy(target, ours(handler));
    }
    makeProxy.prototype = undefined;
    var proxyStandIn = bind(makeProxy, null);
    defineProperty(proxyStandIn, 'revocable', describe(OwnProxy, 'revocable'));
    var revocable = {
        revocable(target, handler) {
            new OwnProxy(target, handler);
            return ownRevocable(target, ours(handler));
        }
    }.revocable;
    replaceIn(proxyStandIn, 'revocable', ownRevocable, revocable);
    replaceIn(global, 'Proxy', OwnProxy, proxyStandIn);

    // Weak maps and sets. The engine's own crash the program once keys they
    // hold are collected while they live (a loop that keeps an entry for
    // each of some ten thousand passing objects). Each one made keeps its
    // keys itself, in a list under a key of ours, until they are deleted or
    // it is collected with them; nothing a script can ask of a weak map or
    // set tells it, but for that key among the object's own symbols.
    var keptKeys = Symbol('keys');
    function weakCollection(holder, name, adderName) {
        var Own = holder[name], ownPrototype = Own.prototype;
        var callAdd = call.bind(ownPrototype[adderName]), callDelete = call.bind(ownPrototype.delete);
        var callHas = call.bind(ownPrototype.has);
        function keysOf(collection) {
            var slot = describe(collection, keptKeys);
            return slot === undefined ? null : slot.value;
        }
        function made(iterable) {
            // Without new the engine's own refuses it, in its words.
            if (new.target === undefined)
                return Own();
            var collection = construct(Own, [], new.target === made ? Own : new.target);
            // A slot that owes nothing to Object.prototype, whatever a script put there.
            var slot = create(null);
            slot.value = [];
            defineProperty(collection, keptKeys, slot);
            if (iterable === undefined || iterable === null)
                return collection;
            // As the engine's own: each entry through the collection's adder.
            var adder = collection[adderName];
            for (var entry of iterable) {
                if (adderName === 'add') {
                    callFunction(adder, collection, entry);
                } else {
                    if (entry === null || (typeof entry !== 'object' && typeof entry !== 'function'))
                        new Own([entry]);
                    callFunction(adder, collection, entry[0], entry[1]);
                }
            }
            return collection;
        }
        defineProperty(made, 'prototype', describe(Own, 'prototype'));
        var constructorSlot = describe(ownPrototype, 'constructor');
        constructorSlot.value = made;
        defineProperty(ownPrototype, 'constructor', constructorSlot);
        replaceIn(holder, name, Own, made);
        var methods = {
            add(key, value) {
                var had = callHas(this, key);
                var result = callAdd(this, key, value);
                var keys = keysOf(this);
                if (!had && keys !== null)
                    keys[keys.length] = key;
                return result;
            },
            delete(key) {
                var deleted = callDelete(this, key);
                var keys = deleted ? keysOf(this) : null;
                for (var i = 0; keys !== null && i < keys.length; ++i) {
                    if (keys[i] === key) {
                        keys[i] = keys[keys.length - 1];
                        keys.length = keys.length - 1;
                        break;
                    }
                }
                return deleted;
            }
        };
        replaceIn(ownPrototype, adderName, ownPrototype[adderName], adderName === 'add' ? methods.add : {
            set(key, value) {
                return callFunction(methods.add, this, key, value);
            }
        }.set);
        replaceIn(ownPrototype, 'delete', ownPrototype.delete, methods.delete);
    }
    weakCollection(global, 'WeakMap', 'set');
    weakCollection(global, 'WeakSet', 'add');

    // Regular expressions. The engine's own compiler and matcher fail badly
    // on some patterns (ScriptPatterns): each pattern is checked before the
    // engine compiles it (RegExp, compile), and a regular expression made
    // elsewhere (a literal in text given to eval or Function) before it is
    // first used. The program's console checks the literals of each command
    // before it runs.
    var OwnRegExp = RegExp, regExpPrototype = RegExp.prototype;
    var sourceOf = call.bind(describe(regExpPrototype, 'source').get);
    var flagGetters = [['global', 'g'], ['ignoreCase', 'i'], ['multiline', 'm'], ['unicode', 'u'], ['sticky', 'y']];
    for (var f = 0; f < flagGetters.length; ++f)
        flagGetters[f][0] = call.bind(describe(regExpPrototype, flagGetters[f][0]).get);
    function flagsOf(regExp) {
        var flags = '';
        for (var i = 0; i < flagGetters.length; ++i) {
            if (flagGetters[i][0](regExp))
                flags += flagGetters[i][1];
        }
        return flags;
    }
    // The pattern of a regular expression of the engine's, asking it
    // nothing; null for any other value.
    function ownSource(value) {
        if (value === null || (typeof value !== 'object' && typeof value !== 'function') || value === regExpPrototype)
            return null;
        try {
            return sourceOf(value);
        } catch (e) {
            return null;
        }
    }
    function isOwnRegExp(value) {
        return ownSource(value) !== null;
    }
    var matchKey = Symbol.match;
    // A pattern short and free of braces nests no groups too deeply, nor repeats them.
    function checkPattern(pattern) {
        if (pattern.length < 2 * deepestGroups && pattern.indexOf('{') < 0)
            return;
        var problem = host.patternProblem(pattern);
        if (problem !== '')
            throw new rangeError(problem);
    }
    // The text and flags the engine's own would compile a pattern argument
    // to, read and converted once, in its order; the flags stay undefined
    // where the engine's own converts them itself.
    function patternOf(pattern, flags, isRegExp) {
        if (isOwnRegExp(pattern))
            return [sourceOf(pattern), flags === undefined ? flagsOf(pattern) : flags];
        if (isRegExp)
            return [pattern.source, flags === undefined ? pattern.flags : flags];
        return [pattern, flags];
    }
    function isRegExpArgument(pattern) {
        if (pattern === null || (typeof pattern !== 'object' && typeof pattern !== 'function'))
            return false;
        var matcher = pattern[matchKey];
        return matcher !== undefined ? !!matcher : isOwnRegExp(pattern);
    }
    function regExpStandIn(pattern, flags) {
        var isRegExp = isRegExpArgument(pattern);
        if (new.target === undefined && isRegExp && flags === undefined && pattern.constructor === regExpStandIn)
            return pattern;
        var given = patternOf(pattern, flags, isRegExp);
        var newTarget = new.target === undefined || new.target === regExpStandIn ? OwnRegExp : new.target;
        // No text: the engine's own refuses it, in its words.
        if (typeof given[0] === 'symbol')
            return construct(OwnRegExp, given, newTarget);
        var text = given[0] === undefined ? '' : toText(given[0]);
        checkPattern(text);
        return newTarget === OwnRegExp ? new OwnRegExp(text, given[1]) : construct(OwnRegExp, [text, given[1]], newTarget);
    }
    defineProperty(regExpStandIn, 'prototype', describe(OwnRegExp, 'prototype'));
    // The last match and the species, read through the engine's own.
    var statics = Object.getOwnPropertyNames(OwnRegExp).concat([Symbol.species]);
    for (var s = 0; s < statics.length; ++s) {
        if (statics[s] !== 'prototype' && statics[s] !== 'name' && statics[s] !== 'length')
            defineProperty(regExpStandIn, statics[s], describe(OwnRegExp, statics[s]));
    }
    var constructorSlot = describe(regExpPrototype, 'constructor');
    constructorSlot.value = regExpStandIn;
    defineProperty(regExpPrototype, 'constructor', constructorSlot);
    replaceIn(global, 'RegExp', OwnRegExp, regExpStandIn);

    var ownCompile = regExpPrototype.compile, callCompile = call.bind(ownCompile);
    replaceIn(regExpPrototype, 'compile', ownCompile, {
        compile(pattern, flags) {
            if (!isOwnRegExp(this))
                return callCompile(this, pattern, flags);
            var given = patternOf(pattern, flags, false);
            if (typeof given[0] === 'symbol')
                return callCompile(this, pattern, flags);
            var text = given[0] === undefined ? '' : toText(given[0]);
            checkPattern(text);
            return callCompile(this, text, given[1]);
        }
    }.compile);
    // Where the engine's own matches: each method checks the regular
    // expression it is given, then hands the engine's own
    // the call as it came.
    // Each takes at most two arguments, and none tells a missing one from undefined.
    function checkedUse(holder, key, whichArgument) {
        var own = holder[key], callOwn = call.bind(own);
        replaceIn(holder, key, own, {
            use(a, b) {
                var source = ownSource(whichArgument < 0 ? this : whichArgument === 0 ? a : b);
                if (source !== null)
                    checkPattern(source);
                return callOwn(this, a, b);
            }
        }.use);
    }
    checkedUse(regExpPrototype, 'exec', -1);
    checkedUse(regExpPrototype, 'test', -1);
    checkedUse(regExpPrototype, Symbol.match, -1);
    checkedUse(regExpPrototype, Symbol.replace, -1);
    checkedUse(regExpPrototype, Symbol.search, -1);
    checkedUse(regExpPrototype, Symbol.split, -1);
    checkedUse(String.prototype, 'replace', 0);
    checkedUse(String.prototype, 'split', 0);
    // String's match and search make a regular expression of a text themselves.
    function checkedMaking(key) {
        var own = String.prototype[key], callOwn = call.bind(own);
        replaceIn(String.prototype, key, own, {
            use(regExp) {
                if (this === null || this === undefined)
                    return callOwn(this, regExp);
                if (arguments.length === 0)
                    return callOwn(this);
                var source = ownSource(regExp);
                if (source !== null) {
                    checkPattern(source);
                } else if (regExp !== undefined && regExp !== null && typeof regExp !== 'symbol') {
                    // Converted once, here, where the engine's own would.
                    regExp = text(regExp);
                    checkPattern(regExp);
                }
                return callOwn(this, regExp);
            }
        }.use);
    }
    checkedMaking('match');
    checkedMaking('search');

    // A stand-in tells itself as the engine's own it stands for.
    var ownFunctionToString = Function.prototype.toString, callFunctionToString = call.bind(ownFunctionToString);
    var functionToString = {
        toString() {
            var own = map.get(standIns, this);
            return callFunctionToString(own === undefined ? this : own);
        }
    }.toString;
    replaceIn(Function.prototype, 'toString', ownFunctionToString, functionToString);

    // What the console shows of a value: the text the value converts to, but
    // of a list only as much as can be shown, taken place by place, so that
    // it costs what it shows, whatever the list holds. Gives the text and
    // why it ends early: '' (it does not), 'long' or 'deep'.
    function display(value, most, deepestShown) {
        var parts = [], size = 0, cut = '';
        function add(part) {
            if (size + part.length > most) {
                part = part.slice(0, most - size);
                cut = 'long';
            }
            parts.push(part);
            size += part.length;
        }
        // A list turned into text as the engine's own would, by its own stand-ins.
        function isShownList(v) {
            return isArray(v) && !(proxyMark in v) && v.toString === textMethods.toString && v.join === textMethods.join;
        }
        function walk(list, depth) {
            if (isInText(list))
                return;
            inText[inTextCount++] = list;
            try {
                var length = list.length;
                for (var i = 0; i < length && cut === ''; ++i) {
                    if (i > 0)
                        add(',');
                    var item = list[i];
                    if (item === undefined || item === null)
                        continue;
                    if (typeof item === 'symbol')
                        callJoin([item]); // refused in the engine's own words
                    else if (!isShownList(item))
                        add(text(item));
                    else if (depth >= deepestShown)
                        cut = 'deep';
                    else
                        walk(item, depth + 1);
                }
            } finally {
                inText[--inTextCount] = undefined;
            }
        }
        try {
            // Any other value is turned into text whole, by its own method,
            // and shortened as any text.
            if (!isShownList(value))
                return [text(value), ''];
            walk(value, 1);
        } catch (e) {
            // What the text would have been: the error.
            return [text(e), ''];
        }
        return [parts.join(''), cut];
    }

    return { display: display };
})
