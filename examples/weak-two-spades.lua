-- West holds a weak two in spades: six spades, 6 to 10 points and no four
-- hearts. The `conf` table picks the format and the number of deals; the
-- command line's -n and -f are overridden by it.

conf = {
  num = 5,
  format = "NESW",
}

function filter()
  local spades, hearts = W:shape()
  return spades == 6 and hearts < 4 and C.hcp_in_range(W, 6, 10)
end

function stats()
  count("West spade honours", C.hcp(C.S(W)))
  count("East spades", E:spades())
end
