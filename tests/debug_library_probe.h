#pragma once
// A Lua chunk for the tests of the scripts' debug library: every debug
// function called with many arguments, on threads in every state and from
// several places of the stack. None may crash the program, and nothing may
// come out that the script could not reach before: from its globals, their
// metatables, upvalues and user values, the registry (or its view) and
// what the script made itself. Every Lua function is a script's own.

namespace testing_support {

// Defines debugCallsHandOutOnlyReachableValues(hand, ...), for a card set
// hand (or nil) and other values that the script holds: "" or a line for
// each call that handed out a value beyond reach, each coroutine that no
// longer runs as it should, and each place that was never probed.
inline constexpr const char* debugLibraryProbe = R"lua(
local maxFaults = 20
local own = {}  -- what the probe made or was given: tables, threads, ids
local function mine(v)
  if v ~= nil then own[v] = true end
  return v
end
-- A list of lists, such as the targets of probeThreads.
local function mineAll(list)
  for i = 1, #list do mine(list[i]) end
  return mine(list)
end

local reachable = {}
local function walk(v)
  local t = type(v)
  if v == nil or t == 'string' or t == 'number' or t == 'boolean' or reachable[v] then return end
  reachable[v] = true
  if t == 'table' then
    for k, x in next, v do walk(k) walk(x) end
  elseif t == 'function' then
    for i = 1, 255 do
      local name, x = debug.getupvalue(v, i)
      if not name then break end
      walk(x)
    end
  elseif t == 'userdata' then
    walk(debug.getuservalue(v))
  end
  walk(debug.getmetatable(v))
end
local function walkFromTheScriptsRoots()
  walk(_G)
  walk(debug.getmetatable(''))
  walk(debug.getmetatable(0))
  walk(debug.getmetatable(true))
  walk(debug.getmetatable(print))
  walk(debug.getmetatable(coroutine.running()))
  walk(debug.getmetatable(nil))
  local ok, registry = pcall(debug.getregistry)
  if ok then
    walk(registry)
    for k, x in pairs(registry) do walk(k) walk(x) end
  end
end

local faults, names, probed = {}, {}, {}
local place = ''  -- where the calls are made from
local function fault(text)
  if #faults < maxFaults then faults[#faults + 1] = place .. ': ' .. text end
end

local function shown(v)
  if names[v] then return names[v] end
  if type(v) == 'string' then return string.format('%q', v) end
  return tostring(v)
end
local function describe(name, ...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = shown((select(i, ...))) end
  return name .. '(' .. table.concat(parts, ', ') .. ')'
end

local function beyondReach(v)
  local t = type(v)
  if t ~= 'table' and t ~= 'userdata' and t ~= 'thread' and t ~= 'function' then return false end
  if reachable[v] or own[v] then return false end
  return t ~= 'function' or debug.getinfo(v, 'S').what == 'C'
end

-- r, what pcall(debug[name], ...) answered: its results or its error must
-- be in reach.
local function checked(r, name, ...)
  mine(r)
  for i = 2, r.n do
    if beyondReach(r[i]) then fault(describe(name, ...) .. ' gave ' .. tostring(r[i])) end
  end
  return r
end

local function try(name, ...)
  return checked(table.pack(pcall(debug[name], ...)), name, ...)
end

-- getinfo's table is new; its function must be in reach.
local function tryInfo(...)
  local r = mine(table.pack(pcall(debug.getinfo, ...)))
  local info = r[2]
  if r[1] and type(info) == 'table' then
    mine(info)
    if info.activelines then mine(info.activelines) end
    if beyondReach(info.func) then fault(describe('getinfo', ...) .. ' gave func ' .. tostring(info.func)) end
  elseif beyondReach(info) then
    fault(describe('getinfo', ...) .. ' gave ' .. tostring(info))
  end
end

local function withThread(thread, ...)
  if thread then return thread, ... end
  return ...
end

local options = {false, '', 'flnStuL', '>', '>>', 'f\0>'}
do
  local letters = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0>*'
  for i = 1, #letters do options[#options + 1] = letters:sub(i, i) end
  local all = 'flnStuL'
  for i = 0, #all do options[#options + 1] = all:sub(1, i) .. '>' .. all:sub(i + 1) end
end
local extremes = {2^31, -2^31, 2^32, 1e10, -1e10}
local indices = {-2^31, -2^31 + 1, -3, -2, -1, 0, 255, 256, 2^31, 1e10}
for i = 1, 12 do indices[#indices + 1] = i end

-- Reads local i of the frame at level and writes it back: no change where
-- a local is, while Lua 5.2 would write any slot. On the running thread
-- this function's own frame (level 2 of its calls) changes between the
-- two calls: it is only read. Lua's names of its own slots start with '(':
-- only a vararg's may show.
local function readAndWriteBack(thread, running, level, i)
  local got = checked(table.pack(pcall(debug.getlocal, withThread(thread, level, i))),
                      'getlocal', withThread(thread, level, i))
  if got[1] and type(got[2]) == 'string' and got[2]:sub(1, 1) == '(' and got[2] ~= '(*vararg)' then
    fault(describe('getlocal', withThread(thread, level, i)) .. ' showed ' .. got[2])
  end
  if running and level == 2 then return end
  local value = nil
  if got[1] then value = got[3] end
  checked(table.pack(pcall(debug.setlocal, withThread(thread, level, i, value))),
          'setlocal', withThread(thread, level, i, value))
end

local hookCalls = 0
local function countingHook() hookCalls = hookCalls + 1 end

-- The number of levels of thread's stack, found in few looks: a look at
-- a level walks the stack down to it.
local function depthOf(thread)
  local low, high = 0, 1
  while debug.getinfo(thread, high, 'S') do low, high = high, high * 2 end
  while high - low > 1 do
    local middle = math.floor((low + high) / 2)
    if debug.getinfo(thread, middle, 'S') then low = middle else high = middle end
  end
  if low == 0 and not debug.getinfo(thread, 0, 'S') then return 0 end
  return low + 1
end

-- Levels from every end of a stack, and beyond it.
local nearTop, nearBottom = 40, 3

-- Every thread and level call on thread (nil: the calling thread, without
-- a thread argument).
local function probeThread(where, name, thread, running)
  probed[where .. ' ' .. name] = true
  place = where
  local depth = depthOf(thread or coroutine.running())
  local levels = mine({})
  for level = -2, math.min(depth, nearTop) + 2 do levels[#levels + 1] = level end
  for level = math.max(depth - nearBottom, nearTop + 3), depth + 2 do levels[#levels + 1] = level end
  for i = 1, #extremes do levels[#levels + 1] = extremes[i] end
  for l = 1, #levels do
    local level = levels[l]
    for o = 1, #options do
      if options[o] then tryInfo(withThread(thread, level, options[o])) else tryInfo(withThread(thread, level)) end
    end
    for i = 1, #indices do readAndWriteBack(thread, running, level, indices[i]) end
  end
  -- A traceback walks the whole stack: a few levels from each end.
  local tracebackLevels = mine({-2, -1, 0, 1, 2, depth - 1, depth, depth + 1})
  for i = 1, #extremes do tracebackLevels[#tracebackLevels + 1] = extremes[i] end
  for l = 1, #tracebackLevels do try('traceback', withThread(thread, 'message', tracebackLevels[l])) end
  try('traceback', withThread(thread))
  try('traceback', withThread(thread, nil, 1))
  try('traceback', withThread(thread, 7))
  try('traceback', withThread(thread, mine({})))
  try('gethook', withThread(thread))
  if not try('sethook', withThread(thread, countingHook, 'crl', 1))[1] then return end
  try('gethook', withThread(thread))
  try('sethook', withThread(thread))
end

-- The targets, {name, thread, running}, and with everyThread the threads
-- the probe made, which look the same from every frame of one thread.
local threads = {}  -- {name, thread}, in the order probed
local function probeThreads(where, targets, everyThread)
  for i = 1, #targets do probeThread(where, targets[i][1], targets[i][2], targets[i][3]) end
  if not everyThread then return end
  for i = 1, #threads do probeThread(where, threads[i][1], threads[i][2], false) end
end

-- Every function call, on every function in reach and the probe's own.
local function probeFunctions()
  place = 'functions'
  local functions = mine({})
  for v in next, reachable do if type(v) == 'function' then functions[#functions + 1] = v end end
  local up1, up2 = 1, 2
  functions[#functions + 1] = mine(function() return up1, up2 end)
  for f = 1, #functions do
    local fn = functions[f]
    for o = 1, #options do
      if options[o] then tryInfo(fn, options[o]) else tryInfo(fn) end
    end
    for i = 1, #indices do
      local index = indices[i]
      try('getlocal', fn, index)
      local up = try('getupvalue', fn, index)
      if up[1] then try('setupvalue', fn, index, up[3]) end
      -- An id is a new light userdata, made for the call; a C function
      -- has no upvalues to give one of.
      local id = mine(table.pack(pcall(debug.upvalueid, fn, index)))
      if id[1] then
        mine(id[2])
        if debug.getinfo(fn, 'S').what == 'C' then fault(describe('upvalueid', fn, index) .. ' gave an id') end
      end
      local a, b = 1, 2
      local fresh = mine(function() return a, b end)
      try('upvaluejoin', fresh, 1, fn, index)
      try('upvaluejoin', fresh, index, fn, 1)
    end
  end
end

-- Every value call, on the values in reach and a few of each type.
local function probeValues(hand)
  place = 'values'
  local values = mine({n = 0})
  local function add(v) values.n = values.n + 1 values[values.n] = v end
  for v in next, reachable do add(v) end
  add(nil) add(5) add('text') add(true) add(hand) add(mine({})) add(io.stdout) add(coroutine.running())
  local up = 0
  add(mine(debug.upvalueid(function() return up end, 1)))
  for i = 1, values.n do
    local v = values[i]
    try('getmetatable', v)
    try('getuservalue', v)
    try('setuservalue', v, 5)
  end
  local typeValues = mine({nil, 5, 'text', true, print, coroutine.running(), hand, mine({})})
  for i = 1, 8 do
    local v = typeValues[i]
    try('setmetatable', v, debug.getmetatable(v))
  end
  local kept = mine({})
  try('setuservalue', hand, kept)
  try('setuservalue', hand, nil)
  try('getregistry')
end

local function newThread(name, f, ...)
  local co = mine(coroutine.create(f))
  names[co] = name
  threads[#threads + 1] = mine({name, co})
  coroutine.resume(co, ...)
  return co
end

-- hand and the other arguments are the script's own values; without a
-- hand, the probe makes one.
function debugCallsHandOutOnlyReachableValues(hand, ...)
  hand = hand or C.new('AKQ.JT9.876.5432')
  faults, names, probed, threads, own, hookCalls = {}, {}, {}, {}, {}, 0
  own[faults] = true own[names] = true own[probed] = true own[threads] = true own[own] = true
  reachable = {}
  reachable[reachable] = true  -- walked while it grows: never traversed
  mine(hand)
  for i = 1, select('#', ...) do mine((select(i, ...))) end
  local main = mine(coroutine.running())
  names[main] = 'main'
  names[hand] = 'hand'
  local fresh = mine(coroutine.create(function() return 1 end))
  names[fresh] = 'fresh'
  threads[#threads + 1] = mine({'fresh', fresh})
  local suspended = newThread('suspended', function(a, b)
    local x, t = a + b, mine({a})
    local again = coroutine.yield(x, t)
    return again
  end, 1, 2)
  local function down(n)
    if n == 0 then return coroutine.yield('bottom') end
    local ok, r = pcall(down, n - 1)
    return r
  end
  local deep = newThread('deep', down, 8)
  newThread('dead', function() return 1 end)
  -- Died in a Lua frame whose registers hold what a card-set call left.
  newThread('dead in Lua', function()
    local count = C.hcp(hand)
    local sum = count + nil
    local a, b, c, d, e = 1, 2, 3, 4, 5
    return sum, a, b, c, d, e
  end)
  newThread('dead in C', function() return C.hcp(5) end)
  newThread('dead on a table', function() error(mine({})) end)
  -- Died as deep in calls as Lua lets C functions nest.
  newThread('overflowed', function() local function down() string.gsub('x', 'x', down) end down() end)

  walkFromTheScriptsRoots()
  local running = mineAll({{'implicit', nil, true}, {'main', main, true}})

  probeThreads('main', running, true)
  -- Normal threads: inner looks at outer, which resumed it, and at main.
  local outer = mine(coroutine.create(function()
    local inner = mine(coroutine.create(function(outer)
      probeThreads('coroutine', mineAll({{'implicit', nil, true}, {'inner', coroutine.running(), true},
                                         {'outer', outer}, {'main', main}}), true)
    end))
    names[inner] = 'inner'
    assert(coroutine.resume(inner, coroutine.running()))
  end))
  names[outer] = 'outer'
  local ok, message = coroutine.resume(outer)
  if not ok then fault('outer coroutine: ' .. tostring(message)) end
  -- Above the card-set library's frame as it raises an argument error.
  xpcall(function() return hand + 5 end, function(m) probeThreads('handler', running) return m end)
  -- Called through a metamethod, which Lua calls above all the frame's
  -- registers: some of them keep what the card-set call left.
  local indexed = mine(setmetatable(mine({}), mine({__index = function() probeThreads('metamethod', running) end})))
  local function staleRegisters()
    local count = C.hcp(hand)
    local missing = indexed.x
    local a, b, c, d, e = 1, 2, 3, 4, 5
    return count, missing, a, b, c, d, e
  end
  staleRegisters()
  -- Inside loops, whose control slots lie between the frame's locals.
  local turns = 0
  for i = 1, 2 do
    for k, v in next, mine({'x'}) do
      if i == 1 then probeThreads('for loop', running) end
      turns = turns + 1
    end
  end
  if turns ~= 2 then fault('for loop: ' .. turns .. ' turns instead of 2') end
  -- A hook that a script may set sees the C function called.
  local wheres = mine({'main', 'coroutine', 'handler', 'metamethod', 'for loop'})
  local hooked = false
  if pcall(debug.sethook, function()
    if hooked then return end
    hooked = true
    probeThreads('call hook', mineAll({{'implicit', nil, true}}))
  end, 'c') then
    C.hcp(hand)
    debug.sethook()
    wheres[#wheres + 1] = 'call hook'
  end
  probeFunctions()
  probeValues(hand)
  place = 'after the calls'

  for i = 1, #wheres do
    if not probed[wheres[i] .. ' implicit'] then fault(wheres[i] .. ': never probed') end
  end
  -- The coroutines still run as they should.
  local r = mine(table.pack(coroutine.resume(suspended, 'again')))
  if not (r[1] and r[2] == 'again' and coroutine.status(suspended) == 'dead') then
    fault('suspended coroutine after the calls: ' .. tostring(r[2]))
  end
  r = mine(table.pack(coroutine.resume(deep, 'up')))
  if not (r[1] and r[2] == 'up') then fault('deep coroutine after the calls: ' .. tostring(r[2])) end
  r = mine(table.pack(coroutine.resume(fresh)))
  if not (r[1] and r[2] == 1) then fault('fresh coroutine after the calls: ' .. tostring(r[2])) end
  collectgarbage()
  reachable, own = {}, {}
  return table.concat(faults, '\n')
end
)lua";

}  // namespace testing_support
