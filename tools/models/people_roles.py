"""Who is who: each role's height, build, skin, hair and clothes.

Silhouettes are kept apart on purpose: the mother is the only one with
auburn hair in a long ponytail (seen from the follow camera behind her in
either look), in a coral top off duty and, on duty, a light-blue shirt with
navy trousers, a gold badge and the cap (the men's uniform is navy all over); the thief wears a black beanie and mask; children are small with
big heads; medics wear green, the prisoner orange.
"""

ROLES = {
    # the player
    "mother": dict(height=1.68, build=0.95, female=True, skin="skin_mid", hair="hair_red", hair_style="ponytail_long",
                   top="coral", bottom="denim", shoes="white"),
    "mother_police": dict(height=1.68, build=0.95, female=True, skin="skin_mid", hair="hair_red", hair_style="ponytail_long",
                          top="police_light", bottom="police_navy", shoes="police_black", hat="police", badge=True,
                          tie="police_navy", epaulettes="police_navy"),
    # the family
    "husband": dict(height=1.8, build=1.08, skin="skin_mid", hair="hair_black", top="teal", bottom="khaki", shoes="brown"),
    "son": dict(height=1.25, build=0.9, child=True, skin="skin_mid", hair="hair_brown", top="yellow", bottom="denim",
                shoes="red", backpack="red"),
    "daughter": dict(height=1.15, build=0.85, child=True, female=True, skin="skin_mid", hair="hair_brown",
                     hair_style="ponytail", top="pink", bottom="pink", skirt=True, shoes="white"),
    "schoolchild": dict(height=1.2, build=0.88, child=True, skin="skin_light", hair="hair_blonde", top="sky",
                        bottom="charcoal", shoes="black", backpack="blue"),
    "teacher": dict(height=1.66, build=0.95, female=True, skin="skin_dark", hair="hair_black", hair_style="long",
                    top="purple", bottom="charcoal", skirt=True, shoes="black", glasses=True),
    # the police
    "chief": dict(height=1.82, build=1.12, skin="skin_light", hair="hair_grey", top="police_navy", bottom="police_navy",
                  long_sleeves=True, hat="police", badge=True, stripe="police_gold", tie="police_black"),
    "forensic": dict(height=1.75, build=1.0, skin="skin_dark", hair="hair_black", top="white", bottom="white",
                     long_sleeves=True, gloves="sky", shoes="grey", glasses=True),
    "officer": dict(height=1.78, build=1.05, skin="skin_deep", hair="hair_black", top="police_navy", bottom="police_navy",
                    long_sleeves=True, hat="police", badge=True, stripe="police_light"),
    # the town
    "pedestrian_a": dict(height=1.74, build=1.0, skin="skin_light", hair="hair_red", top="green", bottom="charcoal"),
    "pedestrian_b": dict(height=1.62, build=0.92, female=True, skin="skin_dark", hair="hair_black", hair_style="long",
                         top="yellow", bottom="blue", skirt=True),
    "pedestrian_c": dict(height=1.7, build=1.1, skin="skin_deep", hair="hair_black", hair_style="bald", top="orange",
                         bottom="denim", hat="cap", hat_colour="blue"),
    "pedestrian_d": dict(height=1.6, build=0.95, female=True, skin="skin_light", hair="hair_grey", hair_style="bun",
                         top="lime", bottom="brown", long_sleeves=True),
    # the other side
    "thief": dict(height=1.72, build=0.95, skin="skin_light", hair="hair_black", top="black", bottom="charcoal",
                  long_sleeves=True, hat="beanie", hat_colour="black", mask=True, gloves="black"),
    "hacker": dict(height=1.76, build=0.9, skin="skin_mid", hair="hair_black", top="purple", bottom="black",
                   long_sleeves=True, hat="beanie", hat_colour="purple", glasses=True),
    "suspect": dict(height=1.8, build=1.1, skin="skin_dark", hair="hair_black", top="red", bottom="black",
                    long_sleeves=True, hat="cap", hat_colour="black"),
    "prisoner": dict(height=1.78, build=1.05, skin="skin_light", hair="hair_brown", hair_style="bald", top="prison_orange",
                     bottom="prison_orange", long_sleeves=True),
    "gang_leader": dict(height=1.85, build=1.2, skin="skin_mid", hair="hair_black", top="charcoal", bottom="black",
                        long_sleeves=True, vest="black", glasses=True, tie="red"),
    "medic": dict(height=1.74, build=1.0, skin="skin_mid", hair="hair_blonde", top="medic_green", bottom="medic_green",
                  stripe="white", shoes="white"),
    "cafe_customer": dict(height=1.7, build=1.0, skin="skin_dark", hair="hair_black", top="cream", bottom="denim",
                          stripe="teal"),
}
