-- North's cards are fixed; the others are dealt at random around them.
-- Half of the deals where South has at least 8 points are kept, at random:
-- a number between 0 and 1 returned by filter is a chance of acceptance.

conf = {
  N = "AKQ2.K43.A52.J32",
  format = "PBN",
}

function filter()
  if S:hcp() >= 8 then return 0.5 end
  return false
end

function stats()
  count("South hcp", S:hcp())
  count("South long suit", math.max(S:shape()))
end
