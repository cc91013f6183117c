"""The game's vehicles: size, colours and extras of each."""

CARS = {
    # The patrol car: its body is UV-mapped for the livery texture the game swaps (material slot "body").
    "police": dict(length=4.5, width=1.85, height=1.45, body="white", livery=True, sirens=True),
    "family": dict(length=4.3, width=1.8, height=1.5, body="sky"),
    "traffic_red": dict(length=4.1, width=1.75, height=1.42, body="red"),
    "traffic_yellow": dict(length=4.0, width=1.75, height=1.45, body="yellow"),
    "traffic_green": dict(length=4.2, width=1.78, height=1.4, body="green"),
    "traffic_white": dict(length=4.4, width=1.8, height=1.45, body="white"),
    "suspect": dict(length=4.6, width=1.85, height=1.38, body="charcoal"),
    "ambulance": dict(length=5.4, width=2.05, height=2.4, body="white", van=True, stripe="red", sirens=True, cross="red"),
    "bus": dict(length=10.5, width=2.5, height=3.0, body="orange", van=True, stripe="white", wheels=3, bus_door=True),
}
