#pragma once
// A Lua chunk for the tests of the scripts' libraries: what debug.getinfo
// shows of the stack, from inside every callback that a wrapped library
// function runs, must be functions that the script could reach already.
// The program's own functions through which it calls a script, and the
// library functions that wrappers guard, must never show.

namespace testing_support {

// Defines framesShowOnlyReachableFunctions(), which answers "" or a line
// for each frame that showed a function the script could not reach before,
// or for a callback that it never got to look from.
inline constexpr const char* frameFunctionsCheck = R"lua(
local function reachableFunctions()
  local found, seen = {}, {}
  local function walk(value)
    if type(value) == 'function' then
      found[value] = true
    elseif type(value) == 'table' and not seen[value] then
      seen[value] = true
      for k, v in next, value do walk(k) walk(v) end
      walk(debug.getmetatable(value))
    end
  end
  walk(_G)
  walk(debug.getmetatable(''))
  return found
end

local faults, looked = {}, {}

-- Walks every level of the stack, of thread when given.
local function lookAtFrames(where, thread)
  looked[where] = true
  local reachable = reachableFunctions()
  local level = 0
  while true do
    local info
    if thread then info = debug.getinfo(thread, level, 'fS') else info = debug.getinfo(level, 'fS') end
    if not info then break end
    local f = info.func
    if f ~= nil and not reachable[f] and debug.getinfo(f, 'S').what == 'C' then
      faults[#faults + 1] = where .. ', level ' .. level .. ': ' .. tostring(f)
    end
    level = level + 1
  end
  if not thread and debug.getinfo(1, 'f').func ~= lookAtFrames then
    faults[#faults + 1] = where .. ': a Lua function does not show itself'
  end
end

function framesShowOnlyReachableFunctions()
  faults, looked = {}, {}
  local wheres = {'load reader', 'pcall f', 'xpcall f', 'xpcall handler', 'wrapped coroutine',
                  'resumed coroutine', 'sort comparator', 'gsub replacement', 'suspended coroutine'}
  load(function() lookAtFrames('load reader') return nil end)
  pcall(function() lookAtFrames('pcall f') end)
  xpcall(function() lookAtFrames('xpcall f') error('to the handler') end,
         function(m) lookAtFrames('xpcall handler') return m end)
  coroutine.wrap(function() lookAtFrames('wrapped coroutine') end)()
  coroutine.resume(coroutine.create(function() lookAtFrames('resumed coroutine') end))
  table.sort({3, 1, 2}, function(a, b) lookAtFrames('sort comparator') return a < b end)
  string.gsub('ab', '.', function() lookAtFrames('gsub replacement') end)
  -- Suspended inside the protected calls, looked at from outside.
  local co = coroutine.create(function() xpcall(function() pcall(coroutine.yield) end, print) end)
  coroutine.resume(co)
  lookAtFrames('suspended coroutine', co)
  -- A hook sees each function called, where a script may set one.
  if pcall(debug.sethook, function() lookAtFrames('call hook') end, 'c') then
    load('return')
    debug.sethook()
    wheres[#wheres + 1] = 'call hook'
  end
  for _, where in ipairs(wheres) do
    if not looked[where] then faults[#faults + 1] = where .. ': never looked' end
  end
  return table.concat(faults, '\n')
end
)lua";

}  // namespace testing_support
