-- wrk script for bench/run: a board's day in miniature. Nine requests in
-- ten view a board page, the page drawn Zipf-like (page k with weight 1/k,
-- so the first pages most); one in ten saves a new thread as a poster drawn
-- Zipf-like from the generated board's names ("poster0" the most active).
-- Arguments after "--": the board's page count and its number of posters.
local function cumulative(n)
  local sums, total = {}, 0
  for k = 1, n do
    total = total + 1 / k
    sums[k] = total
  end
  return sums, total
end

-- The smallest k with sums[k] >= x (binary search).
local function draw(sums, total)
  local x, lo, hi = math.random() * total, 1, #sums
  while lo < hi do
    local mid = math.floor((lo + hi) / 2)
    if sums[mid] < x then lo = mid + 1 else hi = mid end
  end
  return lo
end

local page_sums, page_total, poster_sums, poster_total
local seed = 0
function setup(thread)
  seed = seed + 1
  thread:set("seed", seed)
end

function init(args)
  math.randomseed(seed * 7919)
  page_sums, page_total = cumulative(tonumber(args[1]))
  poster_sums, poster_total = cumulative(tonumber(args[2]))
end

local counter = 0
request = function()
  counter = counter + 1
  if math.random() < 0.9 then
    return wrk.format("GET", "/sort.asp?nextrecord=" .. (30 * draw(page_sums, page_total)))
  end
  local name = "poster" .. (draw(poster_sums, poster_total) - 1)
  local body = "Name=" .. name .. "&E-Mail=" .. name .. "%40example.com&icq=&pro=SQL" ..
      "&quest=ASP&topic=benchmark&message=save+" .. seed .. "x" .. counter .. "+at+" .. os.time() ..
      "&replyid=&windows="
  return wrk.format("POST", "/sortsave.asp",
                    {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
